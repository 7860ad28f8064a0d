/*
 * Gives each failed crop the same fixed message, whatever its cause.
 */
#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_editor_exception.h"

namespace common {

ImageCropEditorException::ImageCropEditorException()
    : std::runtime_error("the image could not be cropped")
{
}

} // namespace common
