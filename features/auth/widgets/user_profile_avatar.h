#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace features::auth {

// The round picture of a user wherever users are shown: the photo when there is one (a pending,
// not yet saved photo before the stored one, the stored one before an address), else the
// initials of the name on a colour chosen from the name, else a person icon. An optional ring
// surrounds it. The look follows the current theme when it paints.
class UserProfileAvatar : public QWidget {
    Q_OBJECT

public:
    enum class ImageSource { none, memory, network };

    explicit UserProfileAvatar(qreal size, QWidget *parent = nullptr);

    void setDisplayName(const QString &name);
    // The three sources of the photo, set together so the picture is worked out once.
    void setPhoto(const std::optional<QString> &photoUrl, const std::optional<QString> &photoBase64,
                  const std::optional<QByteArray> &pendingBytes);
    void setRing(qreal width, std::optional<QColor> color = std::nullopt);

    qreal diameter() const { return size_; }
    QString displayName() const { return name_; }
    ImageSource imageSource() const { return source_; }
    // The decoded picture; null while a network picture has not arrived or could not be read.
    const QImage &image() const { return image_; }
    // The initials drawn when there is no picture; none for a name of blanks.
    std::optional<QString> initials() const { return resolveInitials(); }
    // What is shown: a picture source, else initials, else the person icon.
    bool showsInitials() const { return source_ == ImageSource::none && resolveInitials().has_value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> resolveInitials() const;
    void syncCachedForegroundImage();
    void loadNetworkImage(const QString &url);

    qreal size_;
    QString name_;
    std::optional<QString> photoUrl_;
    std::optional<QString> photoBase64_;
    std::optional<QByteArray> pendingBytes_;
    qreal ringWidth_ = 0;
    std::optional<QColor> ringColor_;

    // The picture and what it was made from, so it is decoded again only when that changes.
    ImageSource source_ = ImageSource::none;
    QImage image_;
    QByteArray madeFromBytes_;
    QString madeFromBase64_;
    QString madeFromUrl_;
};

} // namespace features::auth
