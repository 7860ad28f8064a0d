#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace common {
class AppCircularProgress;
}

namespace features::auth {

class UserProfileAvatar;

// The avatar made editable for the user form: a click (or Enter) offers to choose a new photo or
// remove the current one. A chosen image is cropped to a 512 × 512 circle and handed to the form
// as JPEG bytes; the form keeps them and passes them back as the pending photo, and stores the
// photo when the user saves. The picker itself stores nothing.
class UserProfilePhotoPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kAvatarSize = 256;
    static constexpr qreal kBadgeSize = 22;
    static constexpr qreal kBadgeIconSize = 12;
    // How far the badge reaches past the avatar's box, right and below.
    static constexpr qreal kBadgeOverhang = 4;
    static constexpr qreal kSpinnerFactor = 0.35;

    explicit UserProfilePhotoPicker(QWidget *parent = nullptr);

    void setDisplayName(const QString &name);
    void setPhoto(const std::optional<QString> &photoUrl, const std::optional<QString> &photoBase64,
                  const std::optional<QByteArray> &pendingBytes);
    // A picker that is not enabled is only the avatar; clicks do nothing.
    void setPickerEnabled(bool enabled);
    void setOnPendingPhotoChanged(std::function<void(const QByteArray &)> onPendingPhotoChanged);
    void setOnRemoveRequested(std::function<void()> onRemoveRequested);

    bool isPickerEnabled() const { return enabled_; }
    bool isBusy() const { return busy_; }
    UserProfileAvatar *avatar() const { return avatar_; }
    QWidget *badge() const { return badge_; }
    QWidget *busyOverlay() const { return busyOverlay_; }

    // What a click or Enter does: the photo sheet, then the chosen action. Ignored while busy.
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<void> openActions();
    QCoro::Task<void> handleChoose();
    void handleRemove();
    bool hasPhoto() const;
    void setBusy(bool busy);
    void refresh();

    std::optional<QString> photoUrl_;
    std::optional<QString> photoBase64_;
    std::optional<QByteArray> pendingBytes_;
    bool enabled_ = true;
    bool busy_ = false;
    // From the click until the chosen action has ended; further clicks wait for it.
    bool acting_ = false;
    std::function<void(const QByteArray &)> onPendingPhotoChanged_;
    std::function<void()> onRemoveRequested_;

    UserProfileAvatar *avatar_;
    QWidget *badge_;
    QWidget *busyOverlay_;
};

} // namespace features::auth
