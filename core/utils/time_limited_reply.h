#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include <chrono>

class QNetworkReply;

namespace core {

// Owns a request for the scope that waits for it: on leaving, the reply is cut from its signals,
// aborted if still running and deleted later. The reply belongs to its network manager, which may
// be gone by then (whoever made the request destroyed meanwhile), so it is held by a pointer
// that clears.
class HeldNetworkReply {
public:
    explicit HeldNetworkReply(QNetworkReply *reply);
    ~HeldNetworkReply();
    HeldNetworkReply(const HeldNetworkReply &) = delete;
    HeldNetworkReply &operator=(const HeldNetworkReply &) = delete;

    // Null once the reply is gone.
    QNetworkReply *get() const { return reply_.data(); }

private:
    QPointer<QNetworkReply> reply_;
};

// A download bounded in time and size: the body is collected as it arrives and the request is
// cut off past `maxBodyBytes`, whatever its headers claim; past `limit` on the app clock it is
// given up. Only a `finished` ending has the reply's status and its whole body.
struct TimeLimitedReply {
    enum class Ending { finished, timedOut, oversized, gone };

    Ending ending = Ending::finished;
    QByteArray body;

    bool isFinished() const { return ending == Ending::finished; }

    // Waits for `reply`, which the caller holds (HeldNetworkReply) until this returns.
    static QCoro::Task<TimeLimitedReply> await(QNetworkReply *reply, std::chrono::milliseconds limit,
                                               qint64 maxBodyBytes);
};

} // namespace core
