#include "core/utils/idle_network_access.h"

#include "core/utils/app_clock.h"
#include "core/utils/idle_workers.h"

#include <QCoroTask>

#include <chrono>

namespace core {

struct IdleNetworkAccess::Use::State {
    std::unique_ptr<QNetworkAccessManager> manager;
    int uses = 0;
    // Each give-back that left the manager unused starts a wait of its own; only the wait of the
    // latest one may end the manager.
    quint64 quietSince = 0;
};

QCoro::Task<void> IdleNetworkAccess::Use::releaseWhenQuiet(std::weak_ptr<State> weak, quint64 mark)
{
    auto waiting = AppClock::instance().delay(std::chrono::milliseconds(kIdleWorkerExpiryMs));
    co_await waiting;
    const std::shared_ptr<State> state = weak.lock();
    if (!state || state->uses > 0 || state->quietSince != mark || !state->manager)
        co_return;
    // Later, not here: a reply of the last request may still be on its way out through the
    // event loop.
    state->manager.release()->deleteLater();
}

IdleNetworkAccess::IdleNetworkAccess()
    : state_(std::make_shared<Use::State>())
{
}

IdleNetworkAccess::~IdleNetworkAccess() = default;

IdleNetworkAccess::Use::Use(std::shared_ptr<State> state, QNetworkAccessManager *manager)
    : state_(std::move(state))
    , manager_(manager)
{
}

IdleNetworkAccess::Use::Use(Use &&other) noexcept
    : state_(std::move(other.state_))
    , manager_(other.manager_)
{
    other.manager_ = nullptr;
}

IdleNetworkAccess::Use::~Use()
{
    if (!state_)
        return;
    if (--state_->uses > 0)
        return;
    const quint64 mark = ++state_->quietSince;
    releaseWhenQuiet(state_, mark);
}

IdleNetworkAccess::Use IdleNetworkAccess::use()
{
    if (!state_->manager)
        state_->manager = std::make_unique<QNetworkAccessManager>();
    ++state_->uses;
    return Use(state_, state_->manager.get());
}

bool IdleNetworkAccess::hasManager() const
{
    return state_->manager != nullptr;
}

} // namespace core
