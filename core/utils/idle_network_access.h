#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>

#include <memory>

namespace core {

// A network manager that exists only while requests use it. Qt gives every manager a thread of
// its own for its HTTP work from the first request to the manager's end, and keeps the finished
// connections open with it; a client that asks a server once at sign-in or once an hour would
// keep both for the rest of the run. The manager is made for the first request and let go once
// no request has used it for kIdleWorkerExpiryMs (idle_workers.h), so a burst of requests shares
// one manager and its connections.
class IdleNetworkAccess {
public:
    IdleNetworkAccess();
    ~IdleNetworkAccess();
    IdleNetworkAccess(const IdleNetworkAccess &) = delete;
    IdleNetworkAccess &operator=(const IdleNetworkAccess &) = delete;

    // Held for as long as one request runs; the manager stays while any use is held.
    class Use {
    public:
        Use(Use &&other) noexcept;
        Use &operator=(Use &&) = delete;
        ~Use();
        QNetworkAccessManager *manager() const { return manager_; }

    private:
        friend class IdleNetworkAccess;
        struct State;
        Use(std::shared_ptr<State> state, QNetworkAccessManager *manager);
        // Ends the manager when no use was taken since the give-back that `mark` numbers.
        static QCoro::Task<void> releaseWhenQuiet(std::weak_ptr<State> weak, quint64 mark);
        std::shared_ptr<State> state_;
        QNetworkAccessManager *manager_;
    };

    // The manager for one request, made when none exists. Its replies end with it: a request
    // must be done before its use is given back.
    Use use();

    // Whether a manager exists now (for tests).
    bool hasManager() const;

private:
    std::shared_ptr<Use::State> state_;
};

} // namespace core
