#include "app/app_namespace.h"
#include "app/splash/splash_connectivity_notice.h"

#include "app/splash/splash_connectivity_display.h"
#include "app/splash/splash_constants.h"
#include "app/widgets/connectivity_retry_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

SplashConnectivityNotice::SplashConnectivityNotice(const QString &messageKey, const QString &serverAddress,
                                                   bool isRetrying, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent)
    , messageKey_(messageKey)
    , serverAddress_(serverAddress)
    , message_(new QLabel)
    , retry_(new ConnectivityRetryButton(isRetrying, std::move(onRetry), false))
{
    setObjectName(QStringLiteral("SplashConnectivityNotice"));
    message_->setObjectName(QStringLiteral("splashConnectivityMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QFont font = AppFonts::atPoints(SplashConstants::kNoticePointSize, QFont::Normal);
    message_->setFont(font);
    // Line height 1.45 for the explanation.
    VyrelThemeScope::followLanguage(this, [this] {
        message_->setText(QStringLiteral("<p style=\"line-height:145%\">%1</p>")
                              .arg(SplashConnectivityDisplay::noticeText(messageKey_, serverAddress_).toHtmlEscaped()));
    });
    VyrelThemeScope::followTheme(this, [this] {
        message_->setStyleSheet(QStringLiteral("color: %1;")
                                    .arg(VyrelThemeScope::current().colors.mutedForeground.name()));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(message_);
    column->addSpacing(SplashConstants::kNoticeMessageButtonGap);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
}

} // namespace app
