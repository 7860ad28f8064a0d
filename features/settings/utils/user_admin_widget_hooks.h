#pragma once

#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace features::settings {

// The avatar and the photo picker of user records are the accounts feature's widgets; the
// application installs them here so the users list and the user form can show them. Without an
// installed factory nothing is shown in their place.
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

    static void setAvatarFactory(AvatarFactory factory);
    static void setPhotoPicker(PhotoPicker picker);

    static QWidget *createAvatar(const auth::AppUser &user, qreal size, qreal ringWidth = 0);
    static QWidget *createPhotoPicker(std::function<void(const QByteArray &)> onPicked, std::function<void()> onRemove);
    static void updatePhotoPicker(QWidget *picker, const PhotoPickerState &state);
};

} // namespace features::settings
