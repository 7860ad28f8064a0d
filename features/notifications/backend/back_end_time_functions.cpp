#include "features/notifications/backend/back_end_time_functions.h"
#include "features/features_namespace.h"

#include "cloud/documents/timestamp.h"

namespace features::notifications {

namespace {

QCoro::Task<cloud::MapValue> getBackEndTime(cloud::CallableRequest)
{
    // The clock that resolves server timestamps in the store's commits.
    cloud::MapValue answer;
    answer[QStringLiteral("now")] = cloud::Timestamp::now();
    co_return answer;
}

} // namespace

void BackEndTimeFunctions::registerIn(cloud::FunctionRegistry &registry)
{
    registry.registerCallable(kGetBackEndTime, &getBackEndTime);
}

} // namespace features::notifications
