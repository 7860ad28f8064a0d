#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace cloud {
class BackEndException;
}

namespace core {

// Whether the back end answers: one round trip to the server, repeated a few times with a short
// pause. A server that answers with a refusal counts as
// reachable; only silence, time-outs and transport failures count as unreachable.
class FirebaseReachabilityService {
public:
    static constexpr int kDefaultAttempts = 3;
    static constexpr std::chrono::milliseconds kPauseBetweenAttempts{500};
    static constexpr std::chrono::seconds kProbeLimit{6};

    // Always true in the local-only mode. `maxAttempts` null means the default of 3.
    static QCoro::Task<bool> isReachable(std::optional<int> maxAttempts = std::nullopt);

    // The server answered and refused ("permission-denied", "unauthenticated"): it is there.
    static bool isFirebaseResponseReachable(const cloud::BackEndException &error);

    // The two back-end operations the probe uses: through the default app unless a test sets
    // its own.
    struct Backend {
        // A round trip to the server that the access rules play no part in.
        std::function<QCoro::Task<void>()> reachServer;
        std::function<QCoro::Task<void>()> enableNetwork;
    };
    static void setBackendForTesting(std::optional<Backend> backend);

private:
    static QCoro::Task<bool> probeOnce();
    static QCoro::Task<void> ensureFirestoreNetworkEnabled();
};

} // namespace core
