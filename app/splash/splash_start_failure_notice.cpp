#include "app/app_namespace.h"
#include "app/splash/splash_start_failure_notice.h"

#include "app/splash/splash_constants.h"
#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>

namespace app {

namespace {

// The word joiner: no line break on either side of it.
constexpr QChar kWordJoiner(0x2060);

QString unbroken(QString text)
{
    return text.replace(u'/', QString(u'/') + kWordJoiner).replace(u'\\', QString(u'\\') + kWordJoiner);
}

} // namespace

QString SplashStartFailureNotice::displayText(const FirebaseBootstrap::StartFailure &failure)
{
    FirebaseBootstrap::StartFailure shown = failure;
    shown.file = unbroken(shown.file);
    shown.server = unbroken(shown.server);
    return shown.text();
}

SplashStartFailureNotice::SplashStartFailureNotice(const FirebaseBootstrap::StartFailure &failure,
                                                   std::function<void()> onContinueLocalOnly, QWidget *parent)
    : QWidget(parent)
    , failure_(failure)
    , message_(new QLabel)
    // Focused once shown: Enter goes on, and the keyboard reaches the notice at all.
    , continue_(new AppSecondaryButton(std::move(onContinueLocalOnly), QString(), std::nullopt, true))
{
    setObjectName(QStringLiteral("SplashStartFailureNotice"));
    message_->setObjectName(QStringLiteral("splashStartFailureMessage"));
    // The path or the address is worth copying into a file manager or a support request.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setTextFormat(Qt::PlainText);
    continue_->setObjectName(QStringLiteral("splashContinueLocalOnlyButton"));
    VyrelThemeScope::followLanguage(this, [this] {
        message_->setText(displayText(failure_));
        continue_->setText(LabelTranslation::translate(QStringLiteral("splash_continue_local_only")));
    });
    SplashConstants::arrangeNotice(this, message_, continue_);
}

} // namespace app
