/*
 * Registers factories and accessors from the accounts feature with the hooks of the settings
 * feature, so that settings handles these parts as plain QWidget pointers. The create functions
 * build the concrete widgets; the other functions cast the pointer back to read or update them.
 * Install has to run before a screen asks the hooks for a widget.
 */
#include "app/user_admin_widgets.h"

#include "features/auth/domain/app_user.h"
#include "features/auth/widgets/change_password_form.h"
#include "features/auth/widgets/user_profile_avatar.h"
#include "features/auth/widgets/user_profile_photo_picker.h"
#include "features/settings/utils/user_admin_widget_hooks.h"

namespace app {

void UserAdminWidgets::install()
{
    using features::auth::AppUser;
    using features::settings::UserAdminWidgetHooks;
    UserAdminWidgetHooks::setAvatarFactory([](const AppUser &user, qreal size, qreal ringWidth) -> QWidget * {
        // Created without a parent, so the caller has to give it one or delete it.
        auto *avatar = new features::auth::UserProfileAvatar(size);
        avatar->setDisplayName(user.name());
        avatar->setPhoto(user.profilePhotoUrl(), user.profilePhotoBase64(), std::nullopt);
        avatar->setRing(ringWidth);
        return avatar;
    });
    UserAdminWidgetHooks::setPhotoPicker(
        {[](std::function<void(const QByteArray &)> onPicked, std::function<void()> onRemove) -> QWidget * {
             auto *picker = new features::auth::UserProfilePhotoPicker;
             picker->setOnPendingPhotoChanged(std::move(onPicked));
             picker->setOnRemoveRequested(std::move(onRemove));
             return picker;
         },
         [](QWidget *widget, const UserAdminWidgetHooks::PhotoPickerState &state) {
             // The cast is unchecked: the widget must be one that the create function above
             // returned.
             auto *picker = static_cast<features::auth::UserProfilePhotoPicker *>(widget);
             picker->setDisplayName(state.displayName);
             picker->setPhoto(state.photoUrl, state.photoBase64, state.pendingBytes);
             picker->setPickerEnabled(state.enabled);
         }});
    using features::auth::ChangePasswordForm;
    // Shared by the four accessors below, each holding its own copy. It is unchecked too and
    // expects a widget from this group's create function.
    const auto form = [](QWidget *widget) { return static_cast<ChangePasswordForm *>(widget); };
    UserAdminWidgetHooks::setChangePasswordForm(
        {[](std::function<void()> onChanged, std::function<void()> onSubmit) -> QWidget * {
             auto *created = new ChangePasswordForm(false, false, std::move(onSubmit));
             // The form is sender and context at once, so the callback is released with it.
             QObject::connect(created, &ChangePasswordForm::fieldsChanged, created, std::move(onChanged));
             return created;
         },
         [form](QWidget *widget) {
             // The order is fixed: current password, new password, confirmation. Callers tell the
             // three apart by index alone.
             return std::array<QString, 3>{form(widget)->currentPassword(), form(widget)->newPassword(),
                                           form(widget)->confirmation()};
         },
         [form](QWidget *widget, bool loading, bool canSubmit) {
             form(widget)->setLoading(loading);
             form(widget)->setCanSubmit(canSubmit);
         },
         [form](QWidget *widget) { return form(widget)->validateWithFeedback(); },
         [form](QWidget *widget) { form(widget)->clear(); }});
}

} // namespace app
