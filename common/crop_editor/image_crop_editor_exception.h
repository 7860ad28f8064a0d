#pragma once

#include <stdexcept>

// An export found no image, could not decode it, or the frame lies wholly outside the image.
class ImageCropEditorException : public std::runtime_error {
public:
    ImageCropEditorException();
};
