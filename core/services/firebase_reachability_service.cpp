/*
 * Probes the back end up to a set number of times and turns the outcome into a yes or no.
 * isReachable() asks for the network to be enabled before each probe, and probeOnce() makes one
 * time-limited round trip; both helpers log failures instead of throwing them. The operations come
 * from backend(), which prefers a test's pair over the platform's.
 */
#include "core/services/firebase_reachability_service.h"

#include "cloud/back_end_exception.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firebase_platform.h"
#include "core/utils/app_clock.h"
#include "core/utils/timeout_exception.h"

#include <QDebug>

namespace core {

namespace {

std::optional<FirebaseReachabilityService::Backend> &testBackend()
{
    static std::optional<FirebaseReachabilityService::Backend> backend;
    return backend;
}

const FirebaseReachabilityService::Backend &backend()
{
    static const FirebaseReachabilityService::Backend platformBackend{
        &FirebasePlatform::reachBackEnd, &FirebasePlatform::enableNetwork};
    if (const auto &backend = testBackend())
        return *backend;
    return platformBackend;
}

} // namespace

QCoro::Task<bool> FirebaseReachabilityService::isReachable(std::optional<int> maxAttempts)
{
    if (!FirebaseBootstrap::isInitialized())
        co_return true;
    co_await ensureFirestoreNetworkEnabled();
    // A value of zero or less makes no probe at all and ends in false.
    const int attempts = maxAttempts.value_or(kDefaultAttempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const bool answered = co_await probeOnce();
        if (answered)
            co_return true;
        // There is no pause after the last attempt. With the defaults, three probes of 6 seconds
        // and two pauses of half a second take at most about 19 seconds, not counting the
        // enableNetwork() calls.
        if (attempt < attempts) {
            co_await AppClock::instance().delay(kPauseBetweenAttempts);
            co_await ensureFirestoreNetworkEnabled();
        }
    }
    co_return false;
}

bool FirebaseReachabilityService::isFirebaseResponseReachable(const cloud::BackEndException &error)
{
    // Only these two codes count as an answer; a probe that ends with another code is treated as
    // failed and may be repeated.
    return error.code() == QLatin1String(cloud::codes::kPermissionDenied)
        || error.code() == QLatin1String(cloud::codes::kUnauthenticated);
}

void FirebaseReachabilityService::setBackendForTesting(std::optional<Backend> backend)
{
    testBackend() = std::move(backend);
}

QCoro::Task<bool> FirebaseReachabilityService::probeOnce()
{
    try {
        co_await AppClock::instance().withTimeout(
            backend().reachServer(),
            std::chrono::duration_cast<std::chrono::milliseconds>(kProbeLimit));
        co_return true;
    } catch (const cloud::BackEndException &error) {
        qDebug().noquote() << QStringLiteral("Firestore reachability probe: ") + error.code();
        // The one handler that can still answer true, so it must stay ahead of the general ones: a
        // refusal proves that the server is there and ends the attempts.
        co_return isFirebaseResponseReachable(error);
    } catch (const TimeoutException &) {
        qDebug().noquote() << "Firestore reachability probe timed out.";
        co_return false;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Firestore reachability probe failed: ")
                + QString::fromUtf8(error.what());
        co_return false;
    } catch (...) {
        qDebug().noquote() << "Firestore reachability probe failed: unknown error";
        co_return false;
    }
}

QCoro::Task<void> FirebaseReachabilityService::ensureFirestoreNetworkEnabled()
{
    // A failure here is logged and dropped, so the probe that follows still runs and decides the
    // answer by itself.
    try {
        co_await backend().enableNetwork();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Firestore enableNetwork failed: ")
                + QString::fromUtf8(error.what());
    } catch (...) {
        qDebug().noquote() << "Firestore enableNetwork failed: unknown error";
    }
}

} // namespace core
