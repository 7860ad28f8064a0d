/*
 * Mirrors the splash controller's status key as translated text. A key change and a language
 * change both end in refresh, which reads the key afresh, so a label built in the middle of a boot
 * pass shows the current step.
 */
#include "app/app_namespace.h"
#include "app/splash/splash_status_label.h"

#include "app/splash/splash_constants.h"
#include "app/splash/splash_controller.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace app {

SplashStatusLabel::SplashStatusLabel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("SplashStatusLabel"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    QFont font = AppFonts::atPoints(SplashConstants::kStatusPointSize, QFont::Normal);
    setFont(font);
    VyrelThemeScope::followTheme(this, [this] {
        setStyleSheet(QStringLiteral("color: %1;")
                          .arg(AppUiColorConstants::statusText(VyrelThemeScope::isDark()).name()));
    });
    // Having the label as receiver ends the connection with it, while the controller instance
    // lives on across rebuilds.
    connect(&SplashController::instance(), &SplashController::statusKeyChanged, this, &SplashStatusLabel::refresh);
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
}

void SplashStatusLabel::refresh()
{
    statusKey_ = SplashController::instance().statusKey();
    setText(LabelTranslation::translate(statusKey_));
}

} // namespace app
