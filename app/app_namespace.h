#pragma once

#include "features/features_namespace.h"

namespace features::announcements {}
namespace features::auth {}
namespace features::calculator {}
namespace features::exchange_rates {}
namespace features::notifications {}
namespace features::offers {}
namespace features::parameters {}
namespace features::reporting {}
namespace features::settings {}
namespace features::shell {}

// The application wires every feature together, so it sees them all.
namespace app {
using namespace ::features;
using namespace ::features::announcements;
using namespace ::features::auth;
using namespace ::features::calculator;
using namespace ::features::exchange_rates;
using namespace ::features::notifications;
using namespace ::features::offers;
using namespace ::features::parameters;
using namespace ::features::reporting;
using namespace ::features::settings;
using namespace ::features::shell;
} // namespace app
