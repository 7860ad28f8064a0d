#include "features/auth/pages/login_page.h"

#include "cloud/firebase_exception.h"
#include "common/inputs/app_form_state_validation.h"
#include "common/selection/legal_document_links.h"
#include "common/widgets/app_snack_bar.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/localization/label_translation.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/detached_task.h"
#include "core/utils/operation_timeout_exception.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/type_name.h"
#include "core/utils/ui_yield.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/auth/pages/auth_routes.h"
#include "features/auth/services/auth_email_not_verified_exception.h"
#include "features/auth/services/auth_firestore_permission_denied_exception.h"
#include "features/auth/services/auth_firestore_unavailable_exception.h"
#include "features/auth/services/auth_user_inactive_exception.h"
#include "features/auth/services/auth_user_not_registered_exception.h"
#include "features/auth/services/platform_channel_exception.h"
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

#include <QDebug>
#include <QGridLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <typeinfo>

namespace {

QString withCode(const char *key, const QString &code)
{
    return LabelTranslation::translate(QString::fromLatin1(key)) + QStringLiteral(" (") + code
           + QLatin1Char(')');
}

QString translated(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

QString authMessageFor(const QString &code)
{
    if (code == QLatin1String("invalid-email"))
        return translated("invalid_email");
    if (code == QLatin1String("user-disabled"))
        return translated("login_error_user_disabled");
    // An unknown address and a wrong password read the same, so that the form does not tell
    // which addresses have accounts.
    if (code == QLatin1String("user-not-found") || code == QLatin1String("wrong-password")
        || code == QLatin1String("invalid-credential"))
        return translated("login_error_invalid_credentials");
    if (code == QLatin1String("api-key-not-valid.-please-pass-a-valid-api-key.")
        || code == QLatin1String("invalid-api-key"))
        return withCode("login_error_firebase_config", code);
    if (code == QLatin1String("keychain-error"))
        return translated("login_error_keychain");
    return withCode("login_error_generic", code);
}

} // namespace

LoginPage::LoginPage(QWidget *parent)
    : AuthPage(QStringLiteral("loginPage"), parent)
{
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
    stack->setRowStretch(1, 1);
    // The banner lies over the bottom of the body, the way a toast would.
    banner_ = new LoginSessionRevocationBanner;
    auto *bannerFrame = new QWidget;
    auto *bannerRow = new QVBoxLayout(bannerFrame);
    bannerRow->setContentsMargins(12, 0, 12, 12);
    bannerRow->addWidget(banner_);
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
    if (firstFrameDone_)
        return;
    firstFrameDone_ = true;
    QPointer<LoginPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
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

std::optional<QString> LoginPage::messageForSignInFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FirebaseConnectivityBlockedException &) {
        return std::nullopt;
    } catch (const AuthEmailNotVerifiedException &) {
        return std::nullopt;
    } catch (const AuthUserInactiveException &) {
        return translated("login_error_user_inactive");
    } catch (const AuthFirestorePermissionDeniedException &) {
        return translated("login_error_firestore_permission_denied");
    } catch (const AuthFirestoreUnavailableException &) {
        return translated("login_error_firestore_unavailable");
    } catch (const AuthUserNotRegisteredException &) {
        return translated("login_error_user_not_registered");
    } catch (const TimeoutException &) {
        return translated("login_error_timeout");
    } catch (const OperationTimeoutException &) {
        return translated("login_error_timeout");
    } catch (const cloud::FirebaseException &e) {
        if (e.plugin() == QLatin1String("firebase_auth"))
            return authMessageFor(e.code());
        if (e.code() == QLatin1String(cloud::codes::kUnavailable))
            return translated("login_error_firestore_unavailable");
        if (e.code() == QLatin1String(cloud::codes::kPermissionDenied))
            return translated("login_error_firestore_permission_denied");
        return withCode("login_error_generic", e.code());
    } catch (const PlatformChannelException &e) {
        qDebug().noquote() << QStringLiteral("Sign-in failed with platform error: ")
                                  + QString::fromUtf8(e.what());
        if (e.message().toLower().contains(QLatin1String("keychain")))
            return translated("login_error_keychain");
        return withCode("login_error_generic", e.code());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Sign-in failed with unexpected error: ")
                                  + QString::fromUtf8(e.what());
        return withCode("login_error_generic", readableTypeName(typeid(e)));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Sign-in failed with unexpected error: unknown");
        return withCode("login_error_generic", QStringLiteral("unknown"));
    }
}

QCoro::Task<void> LoginPage::performSignIn(QString email, QString password)
{
    QPointer<LoginPage> self(this);
    co_await yieldToUi();
    if (!self || !self->isStillShown())
        co_return;

    std::exception_ptr failure;
    try {
        QCoro::Task<void> access = FirebaseConnectivityGuard::requireAccess();
        co_await std::move(access);
        QCoro::Task<void> signIn = AuthController::instance().signIn(email, password);
        co_await std::move(signIn);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !self->isStillShown())
        co_return;

    if (!failure) {
        QCoro::Task<void> detach = detachActiveTextInput();
        co_await std::move(detach);
        if (!self || !self->isStillShown())
            co_return;
        if (AppNavigator *navigator = NavigationService::navigator()) {
            if (const auto &showHome = AuthController::instance().hooks().showHome)
                showHome(navigator);
            AuthPostGateController::instance().startScheduled();
        }
        co_return;
    }

    bool unverified = false;
    try {
        std::rethrow_exception(failure);
    } catch (const AuthEmailNotVerifiedException &) {
        unverified = true;
    } catch (...) {
    }
    if (unverified) {
        QCoro::Task<void> detach = detachActiveTextInput();
        co_await std::move(detach);
        if (!self || !self->isStillShown())
            co_return;
        // The address as the user typed it (trimmed), not as the account stores it.
        if (AppNavigator *navigator = AppNavigator::of(self))
            navigator->pushReplacement(makeVerifyEmailRoute(email.trimmed()));
        co_return;
    }

    const std::optional<QString> message = messageForSignInFailure(failure);
    if (message)
        self->showFailureText(*message);
}
