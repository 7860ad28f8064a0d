#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace features::settings {

// The avatar, the photo picker and the change-password form are the accounts feature's widgets;
// the application installs them here so the users list and the user form can show them. Without
// an installed factory nothing is shown in their place.
class UserAdminWidgetHooks {
public:
    // The round picture of `user` at `size`.
    // `ringWidth` 0 draws no ring.
    using AvatarFactory = std::function<QWidget *(const auth::AppUser &user, qreal size, qreal ringWidth)>;

    // What the user form shows and gets back through the photo picker.
    struct PhotoPickerState {
        QString displayName;
        std::optional<QString> photoUrl;
        std::optional<QString> photoBase64;
        std::optional<QByteArray> pendingBytes;
        bool enabled = false;
    };
    struct PhotoPicker {
        // Makes the picker; the two actions are called after a photo was picked and cropped, or
        // its removal asked for.
        std::function<QWidget *(std::function<void(const QByteArray &)> onPicked, std::function<void()> onRemove)> create;
        std::function<void(QWidget *picker, const PhotoPickerState &state)> update;
    };

    // The user form's change-password section holds the accounts feature's form and drives it.
    struct ChangePasswordForm {
        // Makes the form; `onChanged` runs after every edit of one of its fields, `onSubmit` when
        // its button is pressed.
        std::function<QWidget *(std::function<void()> onChanged, std::function<void()> onSubmit)> create;
        // The current password, the new one and its confirmation, in that order.
        std::function<std::array<QString, 3>(QWidget *form)> texts;
        // The busy state of the button and whether it may be pressed.
        std::function<void(QWidget *form, bool loading, bool canSubmit)> update;
        // Checks every field and shows the messages; true when all are valid.
        std::function<bool(QWidget *form)> validate;
        // Empties the fields and hides their messages, as before the user typed anything.
        std::function<void(QWidget *form)> clear;
    };

    static void setAvatarFactory(AvatarFactory factory);
    static void setPhotoPicker(PhotoPicker picker);
    static void setChangePasswordForm(ChangePasswordForm form);

    static QWidget *createAvatar(const auth::AppUser &user, qreal size, qreal ringWidth = 0);
    static QWidget *createPhotoPicker(std::function<void(const QByteArray &)> onPicked, std::function<void()> onRemove);
    static void updatePhotoPicker(QWidget *picker, const PhotoPickerState &state);
    // Empty functions when nothing is installed.
    static const ChangePasswordForm &changePasswordForm();
};

} // namespace features::settings
