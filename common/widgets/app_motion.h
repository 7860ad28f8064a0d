#pragma once
#include "common/common_namespace.h"


namespace common {

// Whether the user (or a test) asked for motion to be left out: springs and slides then jump
// straight to where they would end.
class AppMotion {
public:
    static bool animationsDisabled();
    static void setAnimationsDisabled(bool disabled);
};

} // namespace common
