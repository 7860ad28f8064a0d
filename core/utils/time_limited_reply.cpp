/*
 * Collects a reply's body while one completer waits for either the finished signal or the delay on
 * the app clock, then turns what happened into an ending. The handlers stay connected after a
 * timeout, until HeldNetworkReply cuts them.
 */
#include "core/utils/time_limited_reply.h"

#include "core/utils/app_clock.h"
#include "core/utils/completer.h"

#include <QNetworkReply>

#include <memory>

namespace core {

namespace {

// Outcome of the race between the reply and its time limit.
enum class Arrival { finished, timedOut };

QCoro::Task<void> expireAfter(std::chrono::milliseconds limit, Completer<Arrival> arrival)
{
    co_await AppClock::instance().delay(limit);
    arrival.complete(Arrival::timedOut);
}

} // namespace

HeldNetworkReply::HeldNetworkReply(QNetworkReply *reply)
    : reply_(reply)
{
}

HeldNetworkReply::~HeldNetworkReply()
{
    if (!reply_)
        return;
    // Disconnected first because abort() emits finished, which would otherwise run handlers during
    // the teardown.
    reply_->disconnect();
    if (reply_->isRunning())
        reply_->abort();
    reply_->deleteLater();
}

QCoro::Task<TimeLimitedReply> TimeLimitedReply::await(QNetworkReply *reply, std::chrono::milliseconds limit,
                                                      qint64 maxBodyBytes)
{
    const QPointer<QNetworkReply> watched(reply);
    // Shared with the readyRead handler, which can outlive this coroutine's locals.
    auto body = std::make_shared<QByteArray>();
    auto oversized = std::make_shared<bool>(false);
    Completer<Arrival> arrival;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, oversized, maxBodyBytes] {
        body->append(reply->readAll());
        if (body->size() > maxBodyBytes && !*oversized) {
            *oversized = true;
            // The abort emits finished, which ends the wait; the flag is already set, so the
            // outcome reads as oversized.
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [arrival]() mutable { arrival.complete(Arrival::finished); });
    if (reply->isFinished())
        arrival.complete(Arrival::finished);
    else
        expireAfter(limit, arrival);

    const Arrival outcome = co_await arrival;
    // The raw `reply` may dangle after the wait, so this check comes before any further use.
    if (!watched)
        co_return TimeLimitedReply{Ending::gone, {}};
    if (outcome == Arrival::timedOut)
        co_return TimeLimitedReply{Ending::timedOut, {}};
    // Picks up bytes no readyRead delivered here, as when the reply had finished before the call.
    if (!*oversized)
        body->append(reply->readAll());
    if (*oversized || body->size() > maxBodyBytes)
        co_return TimeLimitedReply{Ending::oversized, {}};
    co_return TimeLimitedReply{Ending::finished, std::move(*body)};
}

} // namespace core
