#include "features/auth/pages/sign_up_page.h"

#include "cloud/firebase_exception.h"
#include "common/inputs/app_form_state_validation.h"
#include "common/selection/legal_document_links.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/sign_up_controller.h"
#include "features/auth/pages/auth_routes.h"
#include "features/auth/widgets/auth_branded_column.h"
#include "features/auth/widgets/auth_form_card.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_form_subtitle.h"
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "features/auth/widgets/login_brand_logo.h"
#include "features/auth/widgets/login_brand_title.h"
#include "ui/navigation/app_navigator.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kAuthPlugin = QStringLiteral("firebase_auth");

} // namespace

SignUpPage::SignUpPage(QWidget *parent)
    : QWidget(parent)
    , texts_{std::make_shared<QString>(), std::make_shared<QString>(), std::make_shared<QString>()}
    , controller_(std::make_shared<SignUpController>())
{
    setObjectName(QStringLiteral("signUpPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this, &SignUpPage::rebuild);
    connect(&AppSettings::instance(), &AppSettings::localeChanged, this, &SignUpPage::rebuild);
    rebuild();
}

SignUpPage::~SignUpPage() = default;

void SignUpPage::rebuild()
{
    const bool dark = VyrelThemeScope::isDark();

    auto *content = new AuthBrandedColumn(dark);
    QVBoxLayout *column = content->items();

    auto *cardContent = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardContent);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(16);
    cardColumn->addWidget(new AuthFormSubtitle(QStringLiteral("sign_up_subtitle"), dark));
    form_ = new SignUpForm(dark, texts_, submitting_, [this] { submit(); });
    cardColumn->addWidget(form_);
    cardColumn->addWidget(new LegalDocumentLinks(dark, LegalDocumentLinks::Layout::compact));
    column->addWidget(new AuthFormCard(dark, cardContent));

    auto *body = new AuthFormScrollBody(content, true);
    auto *header = new AuthSubPageAppBar(QStringLiteral("sign_up_title"), dark, true);
    AppPageScaffold *old = scaffold_;
    // The body starts below the header: the form should never sit under the glass.
    scaffold_ = new AppPageScaffold(dark, body, header, AppGlassInsetMode::layout);
    layout()->addWidget(scaffold_);
    if (old)
        old->deleteLater();
}

void SignUpPage::submit()
{
    DetachedTask::start(runSubmit());
}

void SignUpPage::setSubmitting(bool submitting)
{
    submitting_ = submitting;
    if (form_)
        form_->setSubmitting(submitting);
}

bool SignUpPage::isShown() const
{
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

QCoro::Task<void> SignUpPage::runSubmit()
{
    if (submitting_)
        co_return;
    if (!AppFormStateValidation::validateWithFeedback(form_->formState()))
        co_return;
    setSubmitting(true);

    const QPointer<SignUpPage> self(this);
    const std::shared_ptr<SignUpController> controller = controller_;
    // The fields' texts as they stand when the registration starts, readable even if the page
    // goes meanwhile.
    const SignUpForm::TextControllers texts = texts_;

    co_await yieldToUi();
    if (!self || !isShown())
        co_return;

    bool blocked = false;
    std::exception_ptr failure;
    try {
        co_await FirebaseConnectivityGuard::requireAccess();
    } catch (const FirebaseConnectivityBlockedException &) {
        // The blocking overlay already tells the user why.
        blocked = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (blocked) {
        if (self && isShown())
            setSubmitting(false);
        co_return;
    }

    const QString email = *texts.email;
    if (!failure) {
        try {
            QCoro::Task<void> registration = controller->registerTenant(email, *texts.password);
            co_await std::move(registration);
        } catch (...) {
            failure = std::current_exception();
        }
    }

    if (failure) {
        if (self && isShown())
            AppSnackBar::show(this, LabelTranslation::translate(failureMessageKey(failure)),
                              AppSnackBarType::alert);
        if (self)
            setSubmitting(false);
        co_return;
    }

    const QString address = email.trimmed();
    AuthController::instance().setPendingEmailVerification(true, address);
    if (!self)
        co_return;
    setSubmitting(false);
    if (!isShown())
        co_return;
    co_await detachActiveTextInput();
    if (self && isShown())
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

QString SignUpPage::failureMessageKey(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::FirebaseException &e) {
        if (e.plugin() != kAuthPlugin)
            return QStringLiteral("sign_up_error_generic");
        if (e.code() == QLatin1String("invalid-email"))
            return QStringLiteral("invalid_email");
        if (e.code() == QLatin1String("email-already-in-use"))
            return QStringLiteral("sign_up_error_email_in_use");
        if (e.code() == QLatin1String("weak-password"))
            return QStringLiteral("sign_up_password_too_short");
        return QStringLiteral("sign_up_error_generic");
    } catch (...) {
        return QStringLiteral("sign_up_error_generic");
    }
}
