#pragma once
#include "common/common_namespace.h"


namespace common {

// The shape of the crop frame: a circle (profile photos) or a rectangle of a fixed aspect ratio
// (company logos).
enum class ImageCropFrameShape { circle, rectangle };

} // namespace common
