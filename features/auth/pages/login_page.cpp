/*
 * Builds the sign-in page and carries a sign-in through to its next screen. submit validates the
 * form and starts performSignIn, which first requires access to the back end, then signs in
 * through AuthController. Success leads to the home hook, an unverified address to the
 * verification page, and other failures to a toast when there is a message for them. The page
 * checks that it is still shown after each wait, since the user may have left in the meantime.
 */
#include "features/auth/pages/login_page.h"
#include "features/features_namespace.h"

#include "common/inputs/app_form_state_validation.h"
#include "common/selection/legal_document_links.h"
#include "common/widgets/app_snack_bar.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "ui/utils/active_text_input.h"
#include "features/auth/auth_errors.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/auth/pages/auth_routes.h"
#include "features/auth/utils/auth_error_messages.h"
#include "features/auth/widgets/auth_branded_column.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/login_form.h"
#include "features/auth/widgets/login_preference_toolbar.h"
#include "features/auth/widgets/login_session_revocation_banner.h"
#include "features/auth/widgets/login_version_label.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/scaffold/app_page_scaffold.h"

#include <QGridLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace features::auth {

namespace {

// Reaching the back end and signing in run to their end whether or not the page is still there.
QCoro::Task<void> requireAccessAndSignIn(QString email, QString password)
{
    QCoro::Task<void> access = FirebaseConnectivityGuard::requireAccess();
    // An exception here leaves the coroutine at once, so no sign-in is attempted without access.
    co_await std::move(access);
    QCoro::Task<void> signIn = AuthController::instance().signIn(email, password);
    co_await std::move(signIn);
}

} // namespace

LoginPage::LoginPage(QWidget *parent)
    : AuthPage(QStringLiteral("loginPage"), parent)
{
    // Read once while the page is built; the form is given this value and is not told of a later
    // change here.
    const bool backendAvailable = FirebaseBootstrap::isInitialized();
    form_ = new LoginForm(AuthController::instance().isLoading(), backendAvailable,
                          [this] { submit(); });
    // The sign-in's busy state is the controller's: a sign-out elsewhere may set it too.
    setSubmitButton(form_->submitButton());
    connect(&AuthController::instance(), &AuthController::isLoadingChanged, this,
            [this] { setSubmitting(AuthController::instance().isLoading()); });

    AuthBrandedColumn *column = brandedCard(form_);
    QVBoxLayout *items = column->items();
    items->addSpacing(16);
    version_ = new LoginVersionLabel;
    items->addWidget(version_);
    items->addSpacing(8);
    items->addWidget(new LegalDocumentLinks(LegalDocumentLinks::Layout::compact));

    auto *body = new QWidget;
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new LoginPreferenceToolbar;
    stack->addWidget(toolbar_, 0, 0);
    stack->addWidget(new AuthFormScrollBody(column, true), 1, 0);
    // The scrolling body takes all spare height, and the toolbar keeps its own.
    stack->setRowStretch(1, 1);
    // The banner lies over the bottom of the body, the way a toast would.
    banner_ = new LoginSessionRevocationBanner;
    // The frame carries the margins that hold the banner 12 pixels off the sides and the bottom.
    auto *bannerFrame = new QWidget;
    auto *bannerRow = new QVBoxLayout(bannerFrame);
    bannerRow->setContentsMargins(12, 0, 12, 12);
    bannerRow->addWidget(banner_);
    // This is the same grid cell as the scroll body. Being added after it, the frame is stacked on
    // top, and the alignment keeps it at the bottom instead of stretching it over the form.
    stack->addWidget(bannerFrame, 1, 0, Qt::AlignBottom);

    setBody(body);
}

LoginPage::~LoginPage() = default;

QString LoginPage::emailText() const
{
    return form_->email();
}

QString LoginPage::passwordText() const
{
    return form_->password();
}

void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, and the work below must run only
    // once per page.
    if (firstFrameDone_)
        return;
    firstFrameDone_ = true;
    // A zero timer runs once control is back in the event loop, after this show event is finished.
    // With the page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [] {
        // A sign-out that brought us here may have left the busy flag behind.
        AuthController &auth = AuthController::instance();
        if (auth.isLoading())
            auth.clearLoading();
        AuthPostGateController::instance().startScheduled();
    });
}

void LoginPage::submit()
{
    if (!AppFormStateValidation::validateWithFeedback(form_->formState()))
        return;
    // The address goes as typed; the authentication service trims it.
    DetachedTask::start(performSignIn(form_->email(), form_->password()));
}

QCoro::Task<void> LoginPage::performSignIn(QString email, QString password)
{
    co_await whileAlive(this, yieldToUi());
    if (!isStillShown())
        co_return;

    // The exception is kept as a value, so that the success and failure paths can both wait for
    // further work below.
    const Caught<void> signedIn = co_await whileAlive(this, caught(requireAccessAndSignIn(email, password)));
    if (!isStillShown())
        co_return;
    const std::exception_ptr failure = signedIn.error;

    if (!failure) {
        // Text input is detached before the page is replaced, while the field that may hold it
        // still exists; that wait can outlast the page, hence the new check.
        co_await whileAlive(this, detachActiveTextInput());
        if (!isStillShown())
            co_return;
        if (AppNavigator *navigator = NavigationService::navigator()) {
            // The hook may be unset. In that case no screen is opened from here, but the scheduled
            // work below still starts.
            if (const auto &showHome = AuthController::instance().hooks().showHome)
                showHome(navigator);
            AuthPostGateController::instance().startScheduled();
        }
        co_return;
    }

    bool unverified = false;
    try {
        // The type of a stored exception can only be examined by throwing it again. The empty
        // catch for the rest keeps it from escaping; the message is worked out further down.
        std::rethrow_exception(failure);
    } catch (const AuthEmailNotVerifiedException &) {
        // Only a flag is set, because co_await is not allowed inside a catch handler.
        unverified = true;
    } catch (...) {
    }
    if (unverified) {
        co_await whileAlive(this, detachActiveTextInput());
        if (!isStillShown())
            co_return;
        // The address as the user typed it (trimmed), not as the account stores it.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pushReplacement(makeVerifyEmailRoute(email.trimmed()));
        co_return;
    }

    // Some failures may have no message, and then the page stays as it is without a toast.
    const std::optional<QString> message = signInFailureMessage(failure);
    if (message)
        showFailureText(*message);
}

} // namespace features::auth
