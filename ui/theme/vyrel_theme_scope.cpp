/*
 * Holds the one theme that widgets paint with and passes on changes of theme and language. A
 * change of the store's dark flag reaches setTheme(), which stores the resolved theme, restyles
 * the application, signals, and then updates the top-level windows. The follow functions run their
 * callback once and then hook it to a signal, and the label helpers build on them. An override
 * answers current() ahead of the shared theme.
 */
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/ui_namespace.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/theme_constants.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace ui {

namespace {

const KorvalineVyrelTheme *overridingTheme = nullptr;

} // namespace

VyrelThemeScope::ScopedOverride::ScopedOverride(const KorvalineVyrelTheme &theme)
    : theme_(theme)
    , previous_(overridingTheme)
{
    overridingTheme = &theme_;
}

VyrelThemeScope::ScopedOverride::~ScopedOverride()
{
    // Puts back the pointer found at construction, so nested scopes must end in the reverse order
    // of their creation.
    overridingTheme = previous_;
}

VyrelThemeScope::VyrelThemeScope()
    : theme_(KorvalineVyrelTheme::resolve(false))
{
}

VyrelThemeScope &VyrelThemeScope::instance()
{
    static VyrelThemeScope scope;
    scope.followSettings();
    return scope;
}

const KorvalineVyrelTheme &VyrelThemeScope::current()
{
    if (overridingTheme)
        return *overridingTheme;
    return instance().theme_;
}

void VyrelThemeScope::followSettings()
{
    if (followed_)
        return;
    AppSettings &settings = AppSettings::instance();
    // Set before setTheme() below, whose slots may come back through current() and must find the
    // store already followed. The QPointer clears itself when the store is destroyed, so the next
    // instance() call connects to the new one.
    followed_ = &settings;
    connect(&settings, &AppSettings::isDarkChanged, this, [this] {
        if (followed_)
            setTheme(KorvalineVyrelTheme::resolve(static_cast<AppSettings *>(followed_.data())->isDark()));
    });
    // The store switches the translation table in its own handler, connected before this one.
    connect(&settings, &AppSettings::localeChanged, this, &VyrelThemeScope::languageChanged);
    setTheme(KorvalineVyrelTheme::resolve(settings.isDark()));
}

void VyrelThemeScope::setTheme(const KorvalineVyrelTheme &theme)
{
    if (theme == theme_)
        return;
    // Stored before the signal, because slots read the new theme through current().
    theme_ = theme;
    ThemeConstants::applyToApplication(theme.isDark());
    Q_EMIT themeChanged();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->update();
}

void VyrelThemeScope::followTheme(QObject *context, std::function<void()> restyle)
{
    // Has to run before the connect, which moves the callable away.
    restyle();
    connect(&instance(), &VyrelThemeScope::themeChanged, context, std::move(restyle));
}

void VyrelThemeScope::followLanguage(QObject *context, std::function<void()> relabel)
{
    relabel();
    connect(&instance(), &VyrelThemeScope::languageChanged, context, std::move(relabel));
}

void VyrelThemeScope::colorLabel(QLabel *label, QColor VyrelColorScheme::*role)
{
    followTheme(label, [label, role] {
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg((current().colors.*role).name()));
    });
}

void VyrelThemeScope::colorLabelAsLink(QLabel *label)
{
    followTheme(label, [label] {
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg(AppUiColorConstants::linkInk(isDark()).name()));
    });
}

void VyrelThemeScope::translateLabel(QLabel *label, const QString &key)
{
    followLanguage(label, [label, key] { label->setText(LabelTranslation::translate(key)); });
}

} // namespace ui
