#pragma once

#include "ui/theme/korvaline_vyrel_theme.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The kit theme the whole window is drawn with. The application root sets it from the dark flag
// of the settings store; shared controls read it while painting and repaint when it changes, so
// switching the theme never needs a restart.
class VyrelThemeScope : public QObject {
    Q_OBJECT

public:
    static VyrelThemeScope &instance();

    static const KorvalineVyrelTheme &current();
    static bool isDark() { return current().isDark(); }

    // Installs `theme`, restyles the toolkit's own controls and repaints every window.
    void setTheme(const KorvalineVyrelTheme &theme);

Q_SIGNALS:
    void themeChanged();

private:
    VyrelThemeScope();
    // Follows the dark flag of the settings store (a new store, in tests, is followed anew).
    void followSettings();

    KorvalineVyrelTheme theme_;
    QPointer<QObject> followed_;
};
