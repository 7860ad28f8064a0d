#pragma once

#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_export_config.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace common {

// The state behind the crop editor: the picked image, the view transform that places it under
// the frame (scene units are the image's pixels divided by the device pixel ratio) and the limits
// of zooming. The first layout scales the image just enough to cover the frame and centres it;
// later layouts keep whatever the user did.
class ImageCropEditorController : public QObject {
    Q_OBJECT

public:
    explicit ImageCropEditorController(const ImageCropExportConfig &config,
                                       QObject *parent = nullptr);

    const ImageCropExportConfig &config() const { return config_; }

    // Decodes the bytes; throws std::runtime_error when they hold no image the codec reads.
    void loadImage(const QByteArray &bytes);
    // The bytes with their picture decoded elsewhere (PickedImage, on a worker); throws as
    // loadImage for a null picture.
    void loadDecoded(const QByteArray &bytes, QImage image);
    bool hasImage() const { return !image_.isNull(); }
    const QImage &image() const { return image_; }

    QSizeF displayImageSize() const;
    QRectF computeCropRect(const QSizeF &viewportSize) const;
    void syncViewport(const QRectF &frame, double devicePixelRatio);

    // Throws ImageCropEditorException when there is nothing to export.
    QByteArray exportCrop(const QRectF &frame);
    bool isExporting() const { return exporting_; }

    const QTransform &transform() const { return transform_; }
    void setTransform(const QTransform &transform);
    bool viewportInitialized() const { return viewportInitialized_; }
    double devicePixelRatio() const { return devicePixelRatio_; }
    double coverScale() const { return coverScale_; }
    double minScale() const { return minScale_; }
    double maxScale() const { return maxScale_; }
    double scale() const { return transform_.m11(); }

    // Gestures. Both keep the frame covered by the image wherever the scale allows it.
    void panBy(const QPointF &delta, const QRectF &frame);
    // Multiplies the scale by `factor` (within the limits) about `anchor` in view coordinates.
    void zoomAt(const QPointF &anchor, double factor, const QRectF &frame);

    void dispose();

Q_SIGNALS:
    void transformChanged();

private:
    void keepFrameCovered(const QRectF &frame);

    ImageCropExportConfig config_;
    QTransform transform_;
    QByteArray bytes_;
    QImage image_;
    bool viewportInitialized_ = false;
    bool exporting_ = false;
    double devicePixelRatio_ = 1.0;
    double coverScale_ = 1.0;
    double minScale_ = 0.1;
    double maxScale_ = 8.0;
};

} // namespace common
