#pragma once

#include "common/common_namespace.h"

#include <stdexcept>

namespace common {

// An export found no image, could not decode it, or the frame lies wholly outside the image.
class ImageCropEditorException : public std::runtime_error {
public:
    ImageCropEditorException();
};

} // namespace common
