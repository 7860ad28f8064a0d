/*
 * Paints a round user picture, falling back to initials on a coloured disc and then to a glyph.
 * The setters store their input and ask for a repaint; setPhoto() also runs
 * syncCachedForegroundImage(), which picks one source in the order pending bytes, base64 text,
 * network address. The madeFrom members record what image_ was made from, so an unchanged input is
 * not decoded or fetched again. A network picture may arrive later and is taken only if it is
 * still the wanted one.
 */
#include "features/auth/widgets/user_profile_avatar.h"
#include "features/features_namespace.h"

#include "core/services/network_image_cache.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/constants/user_profile_photo_constants.h"
#include "features/auth/utils/profile_initials_from_name.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_surface_colors.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace features::auth {

namespace {

constexpr qreal kInitialsHeightFactor = 0.36;
constexpr qreal kIconFactor = 0.52;
constexpr char32_t kPersonGlyph = 0xE7FD;

// A missing text and an empty one count alike as no picture.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

UserProfileAvatar::UserProfileAvatar(qreal size, QWidget *parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    VyrelThemeScope::followTheme(this, [this] { update(); });
    // The initials are upper-cased for the language, so a language change may change them.
    VyrelThemeScope::followLanguage(this, [this] { update(); });
}

QSize UserProfileAvatar::sizeHint() const
{
    // Rounded up so that a fractional size is not cut off: 40.5 gives a 41-pixel widget, while
    // painting still uses 40.5.
    const int side = qCeil(size_);
    return QSize(side, side);
}

void UserProfileAvatar::setDisplayName(const QString &name)
{
    if (name == name_)
        return;
    // Initials and their background are worked out from the name while painting, so a repaint is
    // enough.
    name_ = name;
    update();
}

void UserProfileAvatar::setPhoto(const std::optional<QString> &photoUrl, const std::optional<QString> &photoBase64,
                                 const std::optional<QByteArray> &pendingBytes)
{
    if (photoUrl == photoUrl_ && photoBase64 == photoBase64_ && pendingBytes == pendingBytes_)
        return;
    photoUrl_ = photoUrl;
    photoBase64_ = photoBase64;
    pendingBytes_ = pendingBytes;
    syncCachedForegroundImage();
    update();
}

void UserProfileAvatar::setRing(qreal width, std::optional<QColor> color)
{
    ringWidth_ = width;
    ringColor_ = std::move(color);
    update();
}

std::optional<QString> UserProfileAvatar::resolveInitials() const
{
    return profileInitialsFromName(name_);
}

void UserProfileAvatar::syncCachedForegroundImage()
{
    // Pending bytes win over both stored forms; an empty array counts as none.
    if (pendingBytes_ && !pendingBytes_->isEmpty()) {
        if (madeFromBytes_ != *pendingBytes_) {
            image_ = QImage::fromData(*pendingBytes_);
            madeFromBytes_ = *pendingBytes_;
        }
        source_ = ImageSource::memory;
        // Forgetting the other sources does two things: a network answer still under way no longer
        // matches, and going back to an earlier source makes its picture again instead of keeping
        // this one.
        madeFromBase64_.clear();
        madeFromUrl_.clear();
        return;
    }
    if (present(photoBase64_)) {
        if (madeFromBase64_ != *photoBase64_) {
            // Data that cannot be decoded gives a null image, and paintEvent() then shows only the
            // plain disc.
            image_ = QImage::fromData(QByteArray::fromBase64(photoBase64_->toLatin1()));
            madeFromBase64_ = *photoBase64_;
        }
        source_ = ImageSource::memory;
        madeFromBytes_.clear();
        madeFromUrl_.clear();
        return;
    }
    madeFromBytes_.clear();
    madeFromBase64_.clear();
    // Only https addresses are fetched, bounded in size and time: an address written into a user
    // record must not make every screen that shows the user read a local file, open some other
    // handler, travel in the clear, or hang on a server that never answers.
    if (present(photoUrl_) && core::NetworkImageCache::isLoadableUrl(*photoUrl_)) {
        // source_ and madeFromUrl_ are both set before the load starts, because loadNetworkImage()
        // checks them and an answer that comes at once would otherwise be dropped.
        source_ = ImageSource::network;
        if (madeFromUrl_ != *photoUrl_) {
            // The previous picture is removed first, so it is not shown for the new address while
            // that one loads.
            image_ = QImage();
            madeFromUrl_ = *photoUrl_;
            // A picture already held arrives before this returns.
            loadNetworkImage(*photoUrl_);
        }
        return;
    }
    source_ = ImageSource::none;
    image_ = QImage();
    madeFromUrl_.clear();
}

void UserProfileAvatar::loadNetworkImage(const QString &url)
{
    // The address is taken by value: the coroutine may outlive the caller's string, and it needs
    // its own copy for the check after the wait.
    DetachedTask::start([](UserProfileAvatar *avatar, QString address) -> QCoro::Task<void> {
        const QImage image = co_await whileAlive(avatar, core::NetworkImageCache::instance().load(address));
        // The photo may have changed during the wait. If address A was replaced by B, the answer
        // for A finds B in madeFromUrl_ and is dropped.
        if (avatar->source_ != ImageSource::network || avatar->madeFromUrl_ != address)
            co_return;
        avatar->image_ = image;
        avatar->update();
    }(this, url));
}

void UserProfileAvatar::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);

    // A negative width counts as no ring. With size 48 and ring 2, the inner circle is 44 wide and
    // starts at (2, 2).
    const qreal ring = ringWidth_ > 0 ? ringWidth_ : 0;
    const qreal inner = ring > 0 ? size_ - 2 * ring : size_;
    const QRectF outerBox(0, 0, size_, size_);
    const QRectF circle(ring, ring, inner, inner);

    if (ring > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ringColor_.value_or(AppUiColorConstants::profileAvatarRing(theme.isDark())));
        QPainterPath band;
        // Two ellipses in one path leave the middle unfilled under the default odd-even rule, so
        // only the band is painted.
        band.addEllipse(outerBox);
        band.addEllipse(circle);
        painter.drawPath(band);
    }

    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);

    const std::optional<QString> initials = resolveInitials();
    // The choice depends on the source, not on the image: while a network picture loads, the plain
    // disc shows instead of the initials.
    if (source_ != ImageSource::none) {
        painter.fillRect(circle, AppSurfaceColors::pageColor(theme.isDark()));
        if (!image_.isNull()) {
            // The picture covers the circle, centred, keeping its proportions.
            const QSizeF scaled = QSizeF(image_.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
            // A 200 by 100 picture in a 44 circle centred at (24, 24) scales to 88 by 44 and is
            // drawn from (-20, 2); the clip cuts off the sides.
            const QRectF target(circle.center().x() - scaled.width() / 2, circle.center().y() - scaled.height() / 2,
                                scaled.width(), scaled.height());
            painter.drawImage(target, image_);
        }
    } else if (initials) {
        painter.fillRect(circle, UserProfilePhotoConstants::initialsBackground(name_));
        QFont font = theme.typography.step(4).withWeight(600).font();
        // An inner width of 44 gives 15.84, rounded to 16 pixels. The lower bound of 1 is there
        // because QFont rejects a pixel size of zero or less.
        font.setPixelSize(qMax(1, qRound(inner * kInitialsHeightFactor)));
        painter.setFont(font);
        painter.setPen(AppUiColorConstants::profileInitialsInk());
        painter.drawText(circle, Qt::AlignCenter | Qt::TextSingleLine, *initials);
    } else {
        painter.fillRect(circle, AppSurfaceColors::pageColor(theme.isDark()));
        AppDuziva::paint(painter, circle, AppIconData::duziva(kPersonGlyph),
                         inner * kIconFactor, theme.colors.mutedForeground);
    }
}

} // namespace features::auth
