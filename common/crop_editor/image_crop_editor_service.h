#pragma once

#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_export_config.h"

#include <QByteArray>
#include <QRectF>
#include <QTransform>

namespace common {

// Maps the crop frame from the screen onto the image's pixels, cuts that part out, scales it to
// the configured size and encodes it as JPEG. Stateless.
class ImageCropEditorService {
public:
    static ImageCropEditorService &instance();

    // The frame in scene units: the bounding box of its four corners under the inverse of the
    // view transform.
    QRectF sceneRectFromViewport(const QTransform &viewTransform, const QRectF &frame) const;

    QByteArray cropFromViewport(const QTransform &viewTransform,
                                const ImageCropExportConfig &config, int imageHeight,
                                int imageWidth, const QByteArray &bytes, double devicePixelRatio,
                                const QRectF &frame) const;

    // Throws ImageCropEditorException when nothing decodes or the clamped crop is empty.
    QByteArray cropSceneRect(const ImageCropExportConfig &config, int imageHeight, int imageWidth,
                             const QRectF &pixelRect, const QByteArray &bytes) const;

private:
    ImageCropEditorService() = default;
};

} // namespace common
