#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/listener_registration.h"
#include "core/services/firebase_connectivity_guard.h"
#include "features/features_namespace.h"
#include "features/offers/repositories/repository_listener_watch.h"
#include "features/orders/store/order_watch.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

namespace features::orders {

// A live read of one document or query behind an `OrderWatch`. `listen` registers the back end's
// listener once the connectivity guard lets the back end be listened to; a refused guard, or the
// listener's failure, ends the watch through `onError` (ended = true). Nothing is delivered after
// the watch was cancelled.
template <typename Snapshot>
OrderWatch startListenerWatch(
    std::function<cloud::ListenerRegistration(std::function<void(const Snapshot &)> onNext,
                                              std::function<void(const cloud::BackEndException &)> onFailure)>
        listen,
    std::function<void(const Snapshot &)> onSnapshot, std::function<void(std::exception_ptr error, bool ended)> onError)
{
    auto state = std::make_shared<offers::RepositoryListenerWatch>();
    [](std::shared_ptr<offers::RepositoryListenerWatch> state, auto listen, auto onSnapshot, auto onError) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await core::FirebaseConnectivityGuard::requireAccess();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*state->active)
            co_return;
        if (failure) {
            *state->active = false;
            if (onError)
                onError(failure, true);
            co_return;
        }
        const std::weak_ptr<offers::RepositoryListenerWatch> weak = state;
        state->registration = listen(
            [weak, onSnapshot](const Snapshot &snapshot) {
                const std::shared_ptr<offers::RepositoryListenerWatch> live = weak.lock();
                if (live && *live->active && onSnapshot)
                    onSnapshot(snapshot);
            },
            [weak, onError](const cloud::BackEndException &error) {
                const std::shared_ptr<offers::RepositoryListenerWatch> live = weak.lock();
                if (!live || !*live->active)
                    return;
                *live->active = false;
                if (onError)
                    onError(std::make_exception_ptr(error), true);
            });
    }(state, std::move(listen), std::move(onSnapshot), std::move(onError));
    return OrderWatch([state] { state->end(); }, state->active);
}

} // namespace features::orders
