#include "features/auth/pages/forgot_password_page.h"

#include "common/inputs/app_form_state_validation.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "features/auth/services/password_reset_unavailable_exception.h"
#include "features/auth/widgets/auth_branded_column.h"
#include "features/auth/widgets/auth_form_card.h"
#include "features/auth/widgets/auth_form_scroll_body.h"
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "features/auth/widgets/forgot_password_form.h"
#include "features/auth/widgets/login_brand_logo.h"
#include "features/auth/widgets/login_brand_title.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_page_scaffold.h"

#include <QTimer>
#include <QVBoxLayout>

ForgotPasswordPage::ForgotPasswordPage(QWidget *parent)
    : QWidget(parent)
    , email_(std::make_shared<QString>())
    , root_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("forgotPasswordPage"));
    root_->setContentsMargins(0, 0, 0, 0);
    AppSettings &settings = AppSettings::instance();
    connect(&settings, &AppSettings::isDarkChanged, this, &ForgotPasswordPage::scheduleRebuild);
    connect(&settings, &AppSettings::localeChanged, this, &ForgotPasswordPage::scheduleRebuild);
    build();
}

ForgotPasswordPage::~ForgotPasswordPage() = default;

void ForgotPasswordPage::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        build();
    });
}

void ForgotPasswordPage::build()
{
    if (scaffold_)
        delete scaffold_;
    const bool dark = AppSettings::instance().isDark();

    auto *column = new AuthBrandedColumn(dark);
    QVBoxLayout *items = column->items();
    form_ = new ForgotPasswordForm(dark, email_, submitting_, [this] { submit(); });
    items->addWidget(new AuthFormCard(dark, form_));

    scaffold_ = new AppPageScaffold(dark, new AuthFormScrollBody(column, true),
                                    new AuthSubPageAppBar(QStringLiteral("forgot_password_title"),
                                                          dark, true));
    root_->addWidget(scaffold_);
}

bool ForgotPasswordPage::isStillShown() const
{
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

void ForgotPasswordPage::setSubmitting(bool submitting)
{
    submitting_ = submitting;
    if (form_)
        form_->setSubmitting(submitting);
}

void ForgotPasswordPage::submit()
{
    if (submitting_ || !form_)
        return;
    if (!AppFormStateValidation::validateWithFeedback(form_->formState()))
        return;
    setSubmitting(true);
    DetachedTask::start(sendResetEmail(*email_));
}

QCoro::Task<void> ForgotPasswordPage::sendResetEmail(QString email)
{
    QPointer<ForgotPasswordPage> self(this);
    co_await yieldToUi();
    if (!self)
        co_return;

    bool unavailable = false;
    bool failed = false;
    try {
        QCoro::Task<void> request = controller_.sendResetEmail(email);
        co_await std::move(request);
    } catch (const PasswordResetUnavailableException &) {
        failed = unavailable = true;
    } catch (...) {
        // Back-end errors included: the user is told only that it did not work.
        failed = true;
    }
    if (!self)
        co_return;
    self->setSubmitting(false);
    if (!self->isStillShown())
        co_return;
    if (failed) {
        AppSnackBar::show(self, LabelTranslation::translate(
                                    unavailable ? QStringLiteral("forgot_password_unavailable")
                                                : QStringLiteral("forgot_password_error_generic")),
                          AppSnackBarType::alert);
        co_return;
    }
    AppSnackBar::show(self, LabelTranslation::translate(QStringLiteral("forgot_password_success")),
                      AppSnackBarType::info);
    AppNavigator::popRouteOf(self);
}
