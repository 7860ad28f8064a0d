#pragma once

#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/ui_namespace.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QWidget;

namespace ui {

// The kit theme the whole window is drawn with, and the language its texts are in. The
// application root sets the theme from the dark flag of the settings store; widgets read it while
// painting and repaint when it changes, and relabel themselves when the language changes, so
// switching either never needs a restart or a rebuilt screen.
class VyrelThemeScope : public QObject {
    Q_OBJECT

public:
    static VyrelThemeScope &instance();

    static const KorvalineVyrelTheme &current();

    // While it lives, current() answers `theme` instead of the window's theme. No signal is sent
    // and the toolkit is not restyled, so nothing on screen repaints: it serves a picture that is
    // built and rendered off screen in one step (the configurator's share image), whose widgets
    // pick their look up while they are made and painted. Scopes nest; the innermost wins.
    class ScopedOverride {
    public:
        explicit ScopedOverride(const KorvalineVyrelTheme &theme);
        ~ScopedOverride();
        ScopedOverride(const ScopedOverride &) = delete;
        ScopedOverride &operator=(const ScopedOverride &) = delete;

    private:
        KorvalineVyrelTheme theme_;
        const KorvalineVyrelTheme *previous_;
    };
    static bool isDark() { return current().isDark(); }

    // Installs `theme`, restyles the toolkit's own controls and repaints every window.
    void setTheme(const KorvalineVyrelTheme &theme);

    // Runs `restyle` now and after every theme change, for as long as `context` lives. For what
    // a widget sets once rather than reads when it paints (style sheets, children's colours).
    static void followTheme(QObject *context, std::function<void()> restyle);
    // Runs `relabel` now and after every language change, for as long as `context` lives.
    static void followLanguage(QObject *context, std::function<void()> relabel);
    // Keeps `label` in the colour `role` of the current theme, on a transparent ground.
    static void colorLabel(QLabel *label, QColor VyrelColorScheme::*role);
    // Keeps `label` in the link colour of the current theme (AppUiColorConstants::linkInk).
    static void colorLabelAsLink(QLabel *label);
    // Keeps `label` on the text of the translation key `key`.
    static void translateLabel(QLabel *label, const QString &key);

Q_SIGNALS:
    void themeChanged();
    void languageChanged();

private:
    VyrelThemeScope();
    // Follows the dark flag of the settings store (a new store, in tests, is followed anew).
    void followSettings();

    KorvalineVyrelTheme theme_;
    QPointer<QObject> followed_;
};

} // namespace ui
