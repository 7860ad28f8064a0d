#pragma once

#include "features/features_namespace.h"

namespace features::offers {

// Which body the access sheet shows.
enum class RecordAccessSheetMode {
    manage,
    pickUser,
};

} // namespace features::offers
