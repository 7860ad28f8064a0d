/*
 * Places a change-password form in a card and runs the change it asks for. The form is a plain
 * QWidget made by a hook, and the section reads, validates, updates and clears it through that
 * hook's functions. refresh() passes the busy state and canSubmit() to the form; submit()
 * validates, marks the section busy and starts a coroutine that reports its end through
 * submitFinished.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/user_form_change_password_section.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/change_password_controller.h"
#include "features/settings/utils/user_admin_widget_hooks.h"
#include "features/settings/widgets/settings_grouped_section_card.h"

#include <QVBoxLayout>

namespace features::settings {

// busy spans the whole run from submit() to the result, including the yield before the controller
// starts, which isLoading() alone would not show. form stays null when the hook has no create
// function.
struct UserFormChangePasswordSection::Parts {
    QWidget *form = nullptr;
    auth::ChangePasswordController controller;
    bool busy = false;
};

UserFormChangePasswordSection::UserFormChangePasswordSection(QWidget *parent)
    : QWidget(parent)
    , parts_(std::make_unique<Parts>())
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    // Without a create function the card stays empty, canSubmit() is false and submit() returns at
    // once.
    parts_->form = UserAdminWidgetHooks::changePasswordForm().create
        ? UserAdminWidgetHooks::changePasswordForm().create([this] { refresh(); }, [this] { submit(); })
        : nullptr;
    if (parts_->form)
        column->addWidget(parts_->form);
    connect(&auth::AuthController::instance(), &auth::AuthController::isLoadingChanged, this, [this] { refresh(); });
    // A callback that arrives while create() is still running finds form null and does nothing, so
    // the form gets its first state here.
    refresh();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsGroupedSectionCard(QStringLiteral("change_password_title"), body));
}

UserFormChangePasswordSection::~UserFormChangePasswordSection() = default;

bool UserFormChangePasswordSection::canSubmit() const
{
    if (!parts_->form)
        return false;
    // The current password is at 0 and the new one at 1, as submit() uses them, but the
    // controller's test takes the text at 2 first.
    const std::array<QString, 3> texts = UserAdminWidgetHooks::changePasswordForm().texts(parts_->form);
    return auth::ChangePasswordController::canSubmit(texts[2], texts[0], texts[1]);
}

void UserFormChangePasswordSection::refresh()
{
    if (parts_->form)
        UserAdminWidgetHooks::changePasswordForm().update(parts_->form, parts_->busy || parts_->controller.isLoading(), canSubmit());
}

void UserFormChangePasswordSection::submit()
{
    const UserAdminWidgetHooks::ChangePasswordForm &form = UserAdminWidgetHooks::changePasswordForm();
    // The order matters: a running change skips the validation and its feedback, and validate() is
    // reached only with a form.
    if (parts_->busy || !parts_->form || !form.validate(parts_->form))
        return;
    const std::array<QString, 3> texts = form.texts(parts_->form);
    parts_->busy = true;
    refresh();
    // The coroutine gets copies of the two texts, so later edits in the form don't affect the
    // running change.
    DetachedTask::start([](UserFormChangePasswordSection *section, QString current, QString fresh) -> QCoro::Task<void> {
        co_await whileAlive(section, yieldToUi());
        // The copy lives in the coroutine frame, so submit() doesn't run on an object that is
        // destroyed with the section.
        auth::ChangePasswordController controller = section->parts_->controller;
        const Caught<void> changed = co_await whileAlive(section, caught(controller.submit(current, fresh)));
        // Cleared before either outcome is handled, so the refresh() that follows no longer
        // reports the section as busy on its account.
        section->parts_->busy = false;
        if (changed.error) {
            // The fields keep what was typed.
            section->refresh();
            AppSnackBar::show(section, LabelTranslation::translate(auth::ChangePasswordController::failureMessageKey(changed.error)),
                              AppSnackBarType::alert);
            Q_EMIT section->submitFinished(false);
            co_return;
        }
        // The fields are emptied before refresh(), so canSubmit() judges the cleared form and not
        // the old texts.
        UserAdminWidgetHooks::changePasswordForm().clear(section->parts_->form);
        section->refresh();
        AppSnackBar::show(section, LabelTranslation::translate(QStringLiteral("change_password_success")), AppSnackBarType::info);
        Q_EMIT section->submitFinished(true);
    }(this, texts[0], texts[1]));
}

} // namespace features::settings
