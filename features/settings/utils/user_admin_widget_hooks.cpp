/*
 * Keeps the installed widget factories in process-wide slots and calls them on behalf of the
 * settings pages. The setters replace a slot as a whole, and the create and update calls read the
 * slot each time, so a widget made earlier stays as it was. An audit registration reports every
 * slot by name, so a new hook needs a line there too.
 */
#include "features/features_namespace.h"
#include "features/settings/utils/user_admin_widget_hooks.h"
#include "core/startup/hook_audit.h"

namespace features::settings {

namespace {

// A function-local static is built on first use, so the slot exists even if other start-up code
// reaches it before this file's globals are initialized. The two accessors below rely on the same
// rule.
UserAdminWidgetHooks::AvatarFactory &avatarFactory()
{
    static UserAdminWidgetHooks::AvatarFactory factory;
    return factory;
}

UserAdminWidgetHooks::PhotoPicker &photoPicker()
{
    static UserAdminWidgetHooks::PhotoPicker picker;
    return picker;
}

UserAdminWidgetHooks::ChangePasswordForm &changePasswordFormHooks()
{
    static UserAdminWidgetHooks::ChangePasswordForm form;
    return form;
}

// The sheet reads the slots when the lambda runs, not when it is registered, so it sees what is
// installed at that moment.
const core::HookAudit::Registration userAdminWidgetHooksAudit("UserAdminWidgetHooks", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("avatarFactory", avatarFactory());
    sheet.hook("photoPicker.create", photoPicker().create);
    sheet.hook("photoPicker.update", photoPicker().update);
    const UserAdminWidgetHooks::ChangePasswordForm &form = changePasswordFormHooks();
    sheet.hook("changePasswordForm.create", form.create);
    sheet.hook("changePasswordForm.texts", form.texts);
    sheet.hook("changePasswordForm.update", form.update);
    sheet.hook("changePasswordForm.validate", form.validate);
    sheet.hook("changePasswordForm.clear", form.clear);
});

} // namespace

void UserAdminWidgetHooks::setAvatarFactory(AvatarFactory factory)
{
    avatarFactory() = std::move(factory);
}

void UserAdminWidgetHooks::setPhotoPicker(PhotoPicker picker)
{
    photoPicker() = std::move(picker);
}

void UserAdminWidgetHooks::setChangePasswordForm(ChangePasswordForm form)
{
    changePasswordFormHooks() = std::move(form);
}

// Gives a reference to the live slot: a later setChangePasswordForm changes what a kept reference
// sees. Callers have to test each function before calling it.
const UserAdminWidgetHooks::ChangePasswordForm &UserAdminWidgetHooks::changePasswordForm()
{
    return changePasswordFormHooks();
}

QWidget *UserAdminWidgetHooks::createAvatar(const auth::AppUser &user, qreal size, qreal ringWidth)
{
    // Calling an empty std::function throws, so the slot is tested first and null tells the caller
    // there is no avatar to place.
    return avatarFactory() ? avatarFactory()(user, size, ringWidth) : nullptr;
}

QWidget *UserAdminWidgetHooks::createPhotoPicker(std::function<void(const QByteArray &)> onPicked, std::function<void()> onRemove)
{
    // Both callbacks are moved into the factory's arguments; without a factory they are simply
    // dropped.
    return photoPicker().create ? photoPicker().create(std::move(onPicked), std::move(onRemove)) : nullptr;
}

void UserAdminWidgetHooks::updatePhotoPicker(QWidget *picker, const PhotoPickerState &state)
{
    // The picker may be null because createPhotoPicker can return null, so callers can pass its
    // result on unchecked.
    if (picker && photoPicker().update)
        photoPicker().update(picker, state);
}

} // namespace features::settings
