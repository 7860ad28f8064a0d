/*
 * Puts a language menu and a theme menu on top of the application settings. Choosing an entry only
 * writes to AppSettings; the button faces and the selected entries are set by refresh(), which
 * runs on a theme mode change and through the language subscription. The widget keeps no copy of
 * either setting, so refresh() reads both afresh.
 */
#include "features/auth/widgets/login_preference_toolbar.h"
#include "features/features_namespace.h"

#include "common/widgets/app_icon_popup_menu_button.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/auth/constants/login_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>

namespace features::auth {

namespace {

// Glyphs of the icon font, addressed by its own code points.
constexpr char32_t kDarkModeGlyph = 0xF594;   // a night moon
constexpr char32_t kLightModeGlyph = 0xF5A8;  // a sun
constexpr char32_t kAutoModeGlyph = 0xF0E1;   // automatic brightness

// System leaves the switch and gets the automatic glyph, and so would a value outside the enum, so
// every path returns an icon.
AppIconData themeIconFor(AppSettings::ThemeMode mode)
{
    switch (mode) {
    case AppSettings::ThemeMode::Dark: return AppIconData::builtin(kDarkModeGlyph);
    case AppSettings::ThemeMode::Light: return AppIconData::builtin(kLightModeGlyph);
    case AppSettings::ThemeMode::System: break;
    }
    return AppIconData::builtin(kAutoModeGlyph);
}

// Looks the text up on each call, so no label from an earlier language is held here. System falls
// out of the switch as in themeIconFor().
QString themeLabelFor(AppSettings::ThemeMode mode)
{
    switch (mode) {
    case AppSettings::ThemeMode::Dark: return LabelTranslation::translate(QStringLiteral("theme_dark"));
    case AppSettings::ThemeMode::Light: return LabelTranslation::translate(QStringLiteral("theme_light"));
    case AppSettings::ThemeMode::System: break;
    }
    return LabelTranslation::translate(QStringLiteral("theme_system"));
}

} // namespace

LoginPreferenceToolbar::LoginPreferenceToolbar(QWidget *parent)
    : QWidget(parent)
{
    AppSettings &settings = AppSettings::instance();

    QList<QVariant> languages;
    // The codes travel as QString inside QVariant, and both callbacks below turn them back with
    // toString().
    for (const QString &code : LoginConstants::languageCodes())
        languages.append(code);
    language_ = new AppIconPopupMenuButton(
        QString(), std::nullopt, std::nullopt, languages, QVariant(),
        [](const QVariant &code) { return languageLabelFor(code.toString()); },
        [](const QVariant &code) { AppSettings::instance().setLocale(code.toString()); }, this);
    language_->setObjectName(QStringLiteral("loginLanguageMenu"));

    // fromValue() here and value<ThemeMode>() in the callbacks must name the same type: a QVariant
    // that cannot convert yields a default-constructed value, not an error.
    const QList<QVariant> modes = {QVariant::fromValue(AppSettings::ThemeMode::System),
                                   QVariant::fromValue(AppSettings::ThemeMode::Light),
                                   QVariant::fromValue(AppSettings::ThemeMode::Dark)};
    theme_ = new AppIconPopupMenuButton(
        QString(), std::nullopt, std::nullopt, modes, QVariant(),
        [](const QVariant &mode) { return themeLabelFor(mode.value<AppSettings::ThemeMode>()); },
        [](const QVariant &mode) {
            AppSettings::instance().setThemeMode(mode.value<AppSettings::ThemeMode>());
        },
        this);
    theme_->setObjectName(QStringLiteral("loginThemeMenu"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(language_);
    row->addStretch(1);
    row->addWidget(theme_);

    // Subscribed only after both menus exist, because refresh() uses both pointers without a null
    // check.
    connect(&settings, &AppSettings::themeModeChanged, this, &LoginPreferenceToolbar::refresh);
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
}

void LoginPreferenceToolbar::refresh()
{
    const AppSettings &settings = AppSettings::instance();
    // One canonical code feeds both the button label and the selected entry, so the two agree
    // however the locale was stored.
    const QString language = LabelTranslation::canonicalLanguageCode(settings.locale());
    language_->setFace(LabelTranslation::translate(QStringLiteral("app_language")), std::nullopt,
                       LoginConstants::languageButtonLabelFor(language));
    language_->setSelected(language);
    theme_->setFace(LabelTranslation::translate(QStringLiteral("is_dark_theme")),
                    themeIconFor(settings.themeMode()), std::nullopt);
    theme_->setSelected(QVariant::fromValue(settings.themeMode()));
}

QString LoginPreferenceToolbar::languageLabelFor(const QString &languageCode)
{
    const QString name = LabelTranslation::translate(QStringLiteral("id"), languageCode);
    // The fallback keeps a menu entry from being blank when its language has no name of its own.
    return name.isEmpty() ? languageCode : name;
}

} // namespace features::auth
