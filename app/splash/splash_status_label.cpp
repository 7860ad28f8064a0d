#include "app/splash/splash_status_label.h"

#include "app/splash/splash_constants.h"
#include "app/splash/splash_controller.h"
#include "core/localization/label_translation.h"

SplashStatusLabel::SplashStatusLabel(bool isDark, QWidget *parent)
    : QLabel(parent)
    , isDark_(isDark)
{
    setObjectName(QStringLiteral("SplashStatusLabel"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    QFont font(QStringLiteral("Inter"));
    font.setPointSizeF(SplashConstants::kStatusPointSize);
    font.setWeight(QFont::Normal);
    setFont(font);
    setStyleSheet(QStringLiteral("color: %1;").arg(SplashConstants::statusLabelColor(isDark_).name()));
    connect(&SplashController::instance(), &SplashController::statusKeyChanged, this, &SplashStatusLabel::refresh);
    refresh();
}

void SplashStatusLabel::refresh()
{
    statusKey_ = SplashController::instance().statusKey();
    setText(LabelTranslation::translate(statusKey_));
}
