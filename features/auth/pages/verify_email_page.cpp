#include "features/auth/pages/verify_email_page.h"

#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_loading_destructive_secondary_button.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/sign_up_controller.h"
#include "features/auth/services/auth_email_not_verified_exception.h"
#include "features/auth/services/auth_firestore_permission_denied_exception.h"
#include "features/auth/services/auth_firestore_unavailable_exception.h"
#include "features/auth/services/auth_user_not_registered_exception.h"
#include "features/auth/widgets/auth_form_card.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kSpinnerSize = 16;
constexpr qreal kSpinnerGap = 8;

// The outline resend button; while a resend runs it is disabled and shows a small spinner
// before "sending" in place of its label.
class ResendButton : public AppSecondaryButtonExpanded {
public:
    explicit ResendButton(std::function<void()> action)
        : AppSecondaryButtonExpanded(nullptr, QString())
        , action_(std::move(action))
        , spinner_(new AppCircularProgress(kSpinnerSize, VyrelThemeScope::current().colors.foreground, this))
    {
        setObjectName(QStringLiteral("verifyEmailResendButton"));
    }

    void setResending(bool resending)
    {
        // A blank glyph as the leading icon keeps room for the spinner in the button's own
        // layout, so spinner and text stay centred together.
        setLeadingIcon(resending ? std::optional<AppIconData>(AppIconData::builtin(U' ')) : std::nullopt,
                       kSpinnerSize);
        setText(LabelTranslation::translate(resending ? QStringLiteral("verify_email_resending")
                                                      : QStringLiteral("verify_email_resend")));
        setOnPressed(resending ? std::function<void()>() : action_);
        spinner_->setVisible(resending);
        placeSpinner();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        AppSecondaryButtonExpanded::resizeEvent(event);
        placeSpinner();
    }

private:
    void placeSpinner()
    {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(14);
        font.setWeight(QFont::Medium);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
        const QFontMetricsF fm(font);
        const qreal content = qMin(fm.horizontalAdvance(text()) + kSpinnerSize + kSpinnerGap,
                                   width() - 2 * horizontalInset());
        spinner_->move(qRound(width() / 2.0 - content / 2), (height() - kSpinnerSize) / 2);
    }

    std::function<void()> action_;
    AppCircularProgress *spinner_;
};

} // namespace

VerifyEmailPage::VerifyEmailPage(QString email, QWidget *parent)
    : QWidget(parent)
    , email_(std::move(email))
    , controller_(std::make_shared<SignUpController>())
{
    setObjectName(QStringLiteral("verifyEmailPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this, &VerifyEmailPage::rebuild);
    connect(&AppSettings::instance(), &AppSettings::localeChanged, this, &VerifyEmailPage::rebuild);
    connect(&AuthController::instance(), &AuthController::isLoadingChanged, this,
            &VerifyEmailPage::refreshButtons);
    rebuild();
}

VerifyEmailPage::~VerifyEmailPage() = default;

QString VerifyEmailPage::messageWithEmail(const QString &message, const QString &email)
{
    QString text = message;
    return text.replace(QStringLiteral("{email}"), email);
}

void VerifyEmailPage::rebuild()
{
    const bool dark = VyrelThemeScope::isDark();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    message_ = new QLabel(messageWithEmail(LabelTranslation::translate(QStringLiteral("verify_email_message")), email_));
    message_->setObjectName(QStringLiteral("verifyEmailMessage"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(15);
    message_->setFont(font);
    message_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(VyrelThemeScope::current().colors.foreground.name()));
    column->addWidget(message_);
    column->addSpacing(8);

    continue_ = new AuthLoadingPrimaryButton(false, QStringLiteral("verify_email_continue"),
                                             [this] { continueToApp(); }, dark, false);
    column->addWidget(continue_);
    auto *resend = new ResendButton([this] { resendEmail(); });
    resend_ = resend;
    column->addWidget(resend_);
    signOut_ = new AppLoadingDestructiveSecondaryButton(
        false, dark, [this] { signOut(); }, LabelTranslation::translate(QStringLiteral("verify_email_sign_out")));
    signOut_->setExpanded(true);
    signOut_->setFixedHeight(44);
    column->addWidget(signOut_);

    auto *card = new AuthFormCard(dark, content);
    auto *body = new AuthFormScrollBody(card, false);
    auto *header = new AuthSubPageAppBar(QStringLiteral("verify_email_title"), dark, false);
    AppPageScaffold *old = scaffold_;
    // The body starts below the header: the form should never sit under the glass.
    scaffold_ = new AppPageScaffold(dark, body, header, AppGlassInsetMode::layout);
    layout()->addWidget(scaffold_);
    if (old)
        old->deleteLater();
    refreshButtons();
}

void VerifyEmailPage::refreshButtons()
{
    const bool authBusy = AuthController::instance().isLoading();
    if (continue_)
        continue_->setLoadingState(authBusy || continuing_);
    if (resend_)
        static_cast<ResendButton *>(resend_)->setResending(resending_);
    if (signOut_)
        signOut_->setLoadingState(authBusy);
}

bool VerifyEmailPage::isShown() const
{
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

void VerifyEmailPage::continueToApp()
{
    DetachedTask::start(runContinue());
}

void VerifyEmailPage::resendEmail()
{
    DetachedTask::start(runResend());
}

void VerifyEmailPage::signOut()
{
    DetachedTask::start(runSignOut());
}

QCoro::Task<void> VerifyEmailPage::runContinue()
{
    if (continuing_)
        co_return;
    continuing_ = true;
    refreshButtons();

    const QPointer<VerifyEmailPage> self(this);
    std::exception_ptr failure;
    try {
        co_await AuthController::instance().finalizeSessionAfterEmailVerification();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self && isShown())
            AppSnackBar::show(this, LabelTranslation::translate(continueFailureMessageKey(failure)),
                              AppSnackBarType::alert);
        if (self) {
            continuing_ = false;
            refreshButtons();
        }
        co_return;
    }

    if (!self)
        co_return;
    continuing_ = false;
    refreshButtons();
    if (!isShown() || !AuthController::instance().currentUser())
        co_return;
    co_await detachActiveTextInput();
    if (!self || !isShown())
        co_return;
    const auto &showHome = AuthController::instance().hooks().showHome;
    if (AppNavigator *navigator = NavigationService::navigator(); navigator && showHome)
        showHome(navigator);
}

QCoro::Task<void> VerifyEmailPage::runResend()
{
    if (resending_)
        co_return;
    resending_ = true;
    refreshButtons();

    const QPointer<VerifyEmailPage> self(this);
    const std::shared_ptr<SignUpController> controller = controller_;
    bool sent = false;
    try {
        co_await controller->resendVerificationEmail();
        sent = true;
    } catch (...) {
        // Every failure, a missing signed-in account included, reads the same to the user.
    }
    if (!self || !isShown())
        co_return;
    if (sent)
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("verify_email_resend_success")),
                          AppSnackBarType::info);
    else
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("verify_email_resend_error")),
                          AppSnackBarType::alert);
    resending_ = false;
    refreshButtons();
}

QCoro::Task<void> VerifyEmailPage::runSignOut()
{
    const QPointer<VerifyEmailPage> self(this);
    bool failed = false;
    try {
        co_await AuthController::instance().signOutFromPendingEmailVerification();
    } catch (...) {
        failed = true;
    }
    if (failed && self && isShown())
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("verify_email_sign_out_error")),
                          AppSnackBarType::alert);
}

QString VerifyEmailPage::continueFailureMessageKey(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthEmailNotVerifiedException &) {
        return QStringLiteral("verify_email_not_verified_yet");
    } catch (const AuthUserNotRegisteredException &) {
        return QStringLiteral("login_error_user_not_registered");
    } catch (const AuthFirestoreUnavailableException &) {
        return QStringLiteral("login_error_firestore_unavailable");
    } catch (const AuthFirestorePermissionDeniedException &) {
        return QStringLiteral("login_error_firestore_permission_denied");
    } catch (...) {
        return QStringLiteral("verify_email_continue_error");
    }
}
