/*
 * Builds the splash's notice with its text above the retry button. The key is kept rather than the
 * finished text, so the callback given to followLanguage translates it anew each time it runs.
 */
#include "app/app_namespace.h"
#include "app/splash/splash_connectivity_notice.h"

#include "app/splash/splash_connectivity_display.h"
#include "app/splash/splash_constants.h"
#include "app/widgets/connectivity_retry_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>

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
    // Line height 1.45 for the explanation.
    VyrelThemeScope::followLanguage(this, [this] {
        // The address is filled in before escaping, so a character such as & or < in it shows as
        // text and is not read as markup.
        message_->setText(QStringLiteral("<p style=\"line-height:145%\">%1</p>")
                              .arg(SplashConnectivityDisplay::noticeText(messageKey_, serverAddress_).toHtmlEscaped()));
    });
    // The label is made without a parent; the layout set up here makes it and the button children
    // of the notice, which then deletes them.
    SplashConstants::arrangeNotice(this, message_, retry_);
}

} // namespace app
