/*
 * Lays an edit badge and a busy disc over the avatar and runs the flow behind a click or Enter.
 * activate() starts openActions() as a detached coroutine, which waits for the action sheet and
 * then calls the remove callback or goes on through file dialog, decoding and crop editor to the
 * pending-photo callback. enabled_ and busy_ decide the look through refresh(), while acting_ only
 * keeps a second flow from starting. The widget can be destroyed while a coroutine is suspended,
 * so waits on outside work go through whileAlive and the cleanup guards hold a QPointer.
 */
#include "features/auth/widgets/user_profile_photo_picker.h"
#include "features/features_namespace.h"

#include "common/crop_editor/image_crop_editor_labels.h"
#include "common/crop_editor/image_crop_editor_page.h"
#include "common/crop_editor/image_crop_export_config.h"
#include "common/crop_editor/image_file_picker.h"
#include "common/crop_editor/picked_image.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_circular_progress.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/auth/widgets/profile_photo_action_sheet.h"
#include "features/auth/widgets/user_profile_avatar.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>

namespace features::auth {

namespace {

constexpr char32_t kCameraGlyph = 0xE3B0;

// The small round edit mark at the avatar's lower right.
class EditBadge : public QWidget {
public:
    explicit EditBadge(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("profilePhotoBadge"));
        setFixedSize(qCeil(UserProfilePhotoPicker::kBadgeSize), qCeil(UserProfilePhotoPicker::kBadgeSize));
        // Clicks on the badge have to fall through to the picker, whose mouseReleaseEvent starts
        // the flow.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // paintEvent reads the colours afresh each time, so a theme change needs no more than a
        // repaint.
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        const QRectF box(0, 0, UserProfilePhotoPicker::kBadgeSize, UserProfilePhotoPicker::kBadgeSize);
        painter.drawEllipse(box);
        AppDuziva::paint(painter, box, AppIconData::duziva(kCameraGlyph), UserProfilePhotoPicker::kBadgeIconSize,
                         colors.primaryForeground);
    }
};

// The translucent disc with a spinner over the avatar while a new photo is prepared.
class BusyDisc : public QWidget {
public:
    explicit BusyDisc(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("profilePhotoBusy"));
        const qreal side = UserProfilePhotoPicker::kAvatarSize;
        setFixedSize(qCeil(side), qCeil(side));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The spinner is sized from the avatar, 256 * 0.35 = 89.6, so it keeps its proportion if
        // kAvatarSize changes.
        auto *spinner = new AppCircularProgress(side * UserProfilePhotoPicker::kSpinnerFactor,
                                                AppUiColorConstants::profileAvatarBusySpinner(), this);
        spinner->move((width() - spinner->width()) / 2, (height() - spinner->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppUiColorConstants::profileAvatarBusyScrim());
        painter.drawEllipse(QRectF(0, 0, UserProfilePhotoPicker::kAvatarSize, UserProfilePhotoPicker::kAvatarSize));
    }
};

} // namespace

UserProfilePhotoPicker::UserProfilePhotoPicker(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("userProfilePhotoPicker"));
    // 256 + 4 gives a side of 260. The 22 wide badge then starts at 238 and ends at 260, 4 past
    // the avatar's edge.
    const int side = qCeil(kAvatarSize + kBadgeOverhang);
    setFixedSize(side, side);
    avatar_ = new UserProfileAvatar(kAvatarSize, this);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatar_->move(0, 0);
    // Siblings created later are stacked on top, so the order avatar, busy disc, badge keeps the
    // badge visible while the disc covers the photo.
    busyOverlay_ = new BusyDisc(this);
    busyOverlay_->move(0, 0);
    badge_ = new EditBadge(this);
    badge_->move(side - badge_->width(), side - badge_->height());
    // Comes last because refresh() dereferences both the badge and the busy disc.
    refresh();
}

void UserProfilePhotoPicker::setDisplayName(const QString &name)
{
    avatar_->setDisplayName(name);
}

void UserProfilePhotoPicker::setPhoto(const std::optional<QString> &photoUrl, const std::optional<QString> &photoBase64,
                                      const std::optional<QByteArray> &pendingBytes)
{
    // Kept here beside the avatar's own copies because hasPhoto() works from them when the action
    // sheet is opened.
    photoUrl_ = photoUrl;
    photoBase64_ = photoBase64;
    pendingBytes_ = pendingBytes;
    avatar_->setPhoto(photoUrl, photoBase64, pendingBytes);
}

void UserProfilePhotoPicker::setPickerEnabled(bool enabled)
{
    enabled_ = enabled;
    refresh();
}

void UserProfilePhotoPicker::setOnPendingPhotoChanged(std::function<void(const QByteArray &)> onPendingPhotoChanged)
{
    onPendingPhotoChanged_ = std::move(onPendingPhotoChanged);
}

void UserProfilePhotoPicker::setOnRemoveRequested(std::function<void()> onRemoveRequested)
{
    onRemoveRequested_ = std::move(onRemoveRequested);
}

bool UserProfilePhotoPicker::hasPhoto() const
{
    // A source that is set but empty counts as no photo, the same as one that is not set.
    return (pendingBytes_ && !pendingBytes_->isEmpty()) || (photoBase64_ && !photoBase64_->isEmpty())
        || (photoUrl_ && !photoUrl_->isEmpty());
}

void UserProfilePhotoPicker::activate()
{
    // A QCoro task runs at once up to its first suspension, so acting_ is already true when this
    // returns and a second click during the sheet stops here.
    if (!enabled_ || busy_ || acting_)
        return;
    DetachedTask::start(openActions());
}

void UserProfilePhotoPicker::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the widget does nothing, so a press can be taken back by dragging off
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QWidget::mouseReleaseEvent(event);
}

void UserProfilePhotoPicker::keyPressEvent(QKeyEvent *event)
{
    // While enabled, Enter is consumed even if activate() declines because a flow is running, so
    // it does not travel on to a parent. A disabled picker leaves the key to the base class.
    if (enabled_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        activate();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<void> UserProfilePhotoPicker::openActions()
{
    acting_ = true;
    const QPointer<UserProfilePhotoPicker> self(this);
    // Runs on every way out, exceptions included, so the picker cannot stay locked. The QPointer
    // is needed because the picker may be gone by then.
    const auto endActing = qScopeGuard([self] {
        if (self)
            self->acting_ = false;
    });
    QFuture<std::optional<QString>> asking = showProfilePhotoActionSheet(this, hasPhoto());
    // A sheet closed without a choice gives an empty optional, which equals neither constant, so
    // the flow simply ends.
    const std::optional<QString> choice = co_await whileAlive(this, std::move(asking));
    if (choice == QLatin1String(ProfilePhotoActionSheet::kRemove))
        handleRemove();
    else if (choice == QLatin1String(ProfilePhotoActionSheet::kChoose))
        co_await handleChoose();
}

QCoro::Task<void> UserProfilePhotoPicker::handleChoose()
{
    // Leaving the dialog without a file returns before the busy state is set, so the disc does not
    // flash up.
    const std::optional<QString> file = ImageFilePicker::pick(LabelTranslation::translate(QStringLiteral("profile_photo_choose")));
    if (!file)
        co_return;
    setBusy(true);
    const QPointer<UserProfilePhotoPicker> self(this);
    // The busy state ends however the rest ends: a cancelled editor, an unreadable file, or a
    // failure, which passes on to the caller unreported.
    const auto endBusy = qScopeGuard([self] {
        if (self)
            self->setBusy(false);
    });
    // Gives the event loop a turn to paint the busy disc before the file is read, which happens on
    // this thread and blocks it.
    co_await whileAlive(this, yieldToUi());
    QFile source(*file);
    // A file that cannot be opened ends the flow without a message; only the guard's clearing of
    // the busy state shows.
    if (!source.open(QIODevice::ReadOnly))
        co_return;
    // Its size is read from the header first; the decoding runs on a worker, and a picture too
    // large to handle, or none at all, is refused with a message instead of reaching the editor.
    QCoro::Task<PickedImage::Prepared> preparing = PickedImage::prepare(source.readAll());
    const PickedImage::Prepared picked = co_await whileAlive(this, std::move(preparing));
    if (picked.status != PickedImage::Status::ready) {
        AppSnackBar::show(this,
                          picked.status == PickedImage::Status::tooLarge
                              ? PickedImage::tooLargeMessage(picked.originalSize)
                              : LabelTranslation::translate(QStringLiteral("profile_photo_unreadable")),
                          AppSnackBarType::alert);
        co_return;
    }
    QFuture<std::optional<QByteArray>> cropping = ImageCropEditorPage::open(
        this, ImageCropExportConfig::profilePhoto(), picked.bytes, ImageCropEditorLabels::profilePhoto());
    const std::optional<QByteArray> cropped = co_await whileAlive(this, std::move(cropping));
    // The form may rebuild around the new photo and take this picker with it; the call must not
    // run on a function the picker no longer holds.
    const auto onPendingPhotoChanged = onPendingPhotoChanged_;
    // An empty result is treated like a cancelled editor: no call is made, and the photo shown
    // before stays.
    if (cropped && !cropped->isEmpty() && onPendingPhotoChanged)
        onPendingPhotoChanged(*cropped);
}

void UserProfilePhotoPicker::handleRemove()
{
    // Copied before the call, as in handleChoose(), because the callback may lead to this picker
    // being deleted while the function is still running.
    const auto onRemoveRequested = onRemoveRequested_;
    if (onRemoveRequested)
        onRemoveRequested();
}

void UserProfilePhotoPicker::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

void UserProfilePhotoPicker::refresh()
{
    badge_->setVisible(enabled_);
    // Disabling the picker during a flow hides the disc but does not stop the flow; busy_ stays
    // set, so enabling it again before the end brings the disc back.
    busyOverlay_->setVisible(enabled_ && busy_);
    setFocusPolicy(enabled_ ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace features::auth
