/*
 * Asks the back end for its time through a callable function and derives how far this computer's
 * clock is off. now() turns every failure, and an answer without a timestamp under "now", into an
 * empty result; offset() reads the local clock before and after that call.
 */
#include "features/notifications/services/back_end_time_service.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/error_description.h"
#include "features/notifications/backend/back_end_time_functions.h"

#include <QDebug>

namespace features::notifications {

QCoro::Task<std::optional<cloud::Timestamp>> BackEndTimeService::now()
{
    try {
        auto asking = FirebaseService::instance().functions().callable(BackEndTimeFunctions::kGetBackEndTime).call();
        const cloud::MapValue answer = co_await asking;
        const auto found = answer.find(QStringLiteral("now"));
        if (found != answer.end() && found->second.isTimestamp())
            co_return found->second.toTimestamp();
        qDebug().noquote() << QStringLiteral("Back end time: the answer holds no time");
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Back end time failed: ") + describeError(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::chrono::milliseconds> BackEndTimeService::offset()
{
    const qint64 askedAt = AppClock::instance().nowMicroseconds();
    auto asking = now();
    const std::optional<cloud::Timestamp> backEnd = co_await asking;
    if (!backEnd)
        co_return std::chrono::milliseconds(0);
    const qint64 answeredAt = AppClock::instance().nowMicroseconds();
    // Assumes the question and the answer travel equally long. Asked at 1000000 and answered at
    // 1200000 microseconds, the middle is 1100000; a back end time of 1600000 then gives an offset
    // of 500 milliseconds.
    const qint64 middle = askedAt + (answeredAt - askedAt) / 2;
    co_return std::chrono::milliseconds((backEnd->microsecondsSinceEpoch() - middle) / 1000);
}

} // namespace features::notifications
