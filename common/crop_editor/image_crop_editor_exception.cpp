#include "common/crop_editor/image_crop_editor_exception.h"

ImageCropEditorException::ImageCropEditorException()
    : std::runtime_error("the image could not be cropped")
{
}
