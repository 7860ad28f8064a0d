#include "features/auth/pages/sign_up_page.h"
#include "features/features_namespace.h"

#include "common/inputs/app_form_state_validation.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/legal_document_links.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "ui/utils/active_text_input.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/sign_up_controller.h"
#include "features/auth/pages/auth_routes.h"
#include "features/auth/utils/auth_error_messages.h"
#include "features/auth/widgets/auth_branded_column.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_form_subtitle.h"
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::auth {

namespace {

struct Registration {
    // The back end could not be reached; the blocking overlay already tells the user why.
    bool blocked = false;
    std::exception_ptr failure;
};

// Reaching the back end, registering, and marking the address as waiting for its verification
// run to their end whether or not the page is still there.
QCoro::Task<Registration> registerAccount(std::shared_ptr<SignUpController> controller, QString email, QString password)
{
    Registration outcome;
    try {
        co_await FirebaseConnectivityGuard::requireAccess();
    } catch (const FirebaseConnectivityBlockedException &) {
        outcome.blocked = true;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    if (outcome.blocked || outcome.failure)
        co_return outcome;
    try {
        QCoro::Task<void> registration = controller->registerTenant(email, password);
        co_await std::move(registration);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    if (!outcome.failure)
        AuthController::instance().setPendingEmailVerification(true, email.trimmed());
    co_return outcome;
}

} // namespace

SignUpPage::SignUpPage(QWidget *parent)
    : AuthPage(QStringLiteral("signUpPage"), parent)
    , controller_(std::make_shared<SignUpController>())
{
    auto *cardContent = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardContent);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(16);
    cardColumn->addWidget(new AuthFormSubtitle(QStringLiteral("sign_up_subtitle")));
    form_ = new SignUpForm(false, [this] { submit(); });
    setSubmitButton(form_->submitButton());
    cardColumn->addWidget(form_);
    cardColumn->addWidget(new LegalDocumentLinks(LegalDocumentLinks::Layout::compact));

    // The body starts below the header: the form should never sit under the glass.
    setBody(new AuthFormScrollBody(brandedCard(cardContent), true),
            new AuthSubPageAppBar(QStringLiteral("sign_up_title"), true), AppGlassInsetMode::layout);
}

SignUpPage::~SignUpPage() = default;

void SignUpPage::submit()
{
    DetachedTask::start(runSubmit());
}

QCoro::Task<void> SignUpPage::runSubmit()
{
    if (isSubmitting())
        co_return;
    if (!AppFormStateValidation::validateWithFeedback(form_->formState()))
        co_return;
    setSubmitting(true);

    const std::shared_ptr<SignUpController> controller = controller_;
    // The fields' texts as they stand when the registration starts, readable even if the page
    // goes meanwhile.
    const QString email = form_->emailField()->text();
    const QString password = form_->passwordField()->text();

    co_await whileAlive(this, yieldToUi());
    if (!isStillShown())
        co_return;

    const Registration outcome = co_await whileAlive(this, registerAccount(controller, email, password));
    if (outcome.blocked) {
        if (isStillShown())
            setSubmitting(false);
        co_return;
    }
    if (outcome.failure) {
        if (isStillShown())
            showFailure(signUpFailureKey(outcome.failure));
        setSubmitting(false);
        co_return;
    }

    const QString address = email.trimmed();
    setSubmitting(false);
    if (!isStillShown())
        co_return;
    co_await whileAlive(this, detachActiveTextInput());
    if (isStillShown())
        replaceWithVerification(address);
}

void SignUpPage::replaceWithVerification(const QString &email)
{
    AppRoute *route = AppRoute::of(this);
    AppNavigator *navigator = route ? route->navigator() : nullptr;
    if (!navigator)
        return;
    if (navigator->topRoute() == route) {
        navigator->pushReplacement(makeVerifyEmailRoute(email));
    } else {
        // Something (a sheet) lies over the page: put the verification page on top and take
        // this one out from under it.
        navigator->push(makeVerifyEmailRoute(email));
        navigator->removeRoute(route);
    }
}

} // namespace features::auth
