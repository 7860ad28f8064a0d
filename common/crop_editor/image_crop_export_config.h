#pragma once

#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_frame_shape.h"

namespace common {

// What the crop editor produces: the frame's shape and aspect ratio (width over height, used for
// the rectangle) and the exported JPEG's pixel size and quality.
struct ImageCropExportConfig {
    ImageCropFrameShape shape = ImageCropFrameShape::circle;
    double aspectRatio = 1.0;
    int width = 512;
    int height = 512;
    int jpegQuality = 85;

    static ImageCropExportConfig profilePhoto()
    {
        return {ImageCropFrameShape::circle, 1.0, 512, 512, 85};
    }
    static ImageCropExportConfig companyLogo()
    {
        return {ImageCropFrameShape::rectangle, 480.0 / 216.0, 480, 216, 85};
    }

    bool operator==(const ImageCropExportConfig &) const = default;
};

} // namespace common
