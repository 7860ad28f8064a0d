#pragma once

#include "cloud/functions/function_registry.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::notifications {

// The back end's clock for its clients. Registered by the process that hosts the back end.
//
// "getBackEndTime" — any signed-in caller.
//   answer: "now" (timestamp): the back end's current time, the clock its server timestamps
//           (an inbox entry's or an announcement's "createdAt") are stamped with.
class BackEndTimeFunctions {
public:
    static inline const QString kGetBackEndTime = QStringLiteral("getBackEndTime");

    static void registerIn(cloud::FunctionRegistry &registry);
};

} // namespace features::notifications
