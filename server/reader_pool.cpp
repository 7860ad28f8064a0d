#include "server/reader_pool.h"

#include "cloud/accounts/account_store.h"
#include "cloud/accounts/backend_clock.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/document_engine.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/storage_factory.h"
#include "server/connection_identity.h"
#include "server/shared_document_engine.h"

#include <QAbstractEventDispatcher>
#include <QJsonDocument>
#include <QMetaObject>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <optional>

namespace server {

namespace {

struct ReadOutcome {
    QByteArray reply;
    std::exception_ptr failure;
};

// Suspends the awaiting coroutine while `job` runs on a reader thread, then resumes it on its own
// thread with one posted call: no future and no watcher object per read.
class OnReader {
public:
    OnReader(QThreadPool &threads, std::function<ReadOutcome()> job)
        : threads_(threads)
        , job_(std::move(job))
        , outcome_(std::make_shared<ReadOutcome>())
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Lives as long as this thread's event loop does.
        QObject *home = QAbstractEventDispatcher::instance();
        threads_.start([job = std::move(job_), outcome = outcome_, home, waiting] {
            *outcome = job();
            QMetaObject::invokeMethod(home, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    ReadOutcome await_resume() { return std::move(*outcome_); }

private:
    QThreadPool &threads_;
    std::function<ReadOutcome()> job_;
    std::shared_ptr<ReadOutcome> outcome_;
};

} // namespace

ReaderPool::ReaderPool(QString engine, QString databasePath, std::shared_ptr<const cloud::AccessRuleSet> rules,
                       std::shared_ptr<cloud::AccountStore> accounts, int threads, qint64 budgetMs)
    : engineName_(std::move(engine))
    , databasePath_(std::move(databasePath))
    , rules_(std::move(rules))
    , sharedAccounts_(std::move(accounts))
    , budgetMs_(budgetMs)
{
    threads_.setMaxThreadCount(std::max(threads, 1));
    // Every reader's connections opened now, beside the server's start: otherwise the first reads
    // of the first busy moment each wait for one (on PostgreSQL storage, a new database process
    // each). One that cannot be opened now is opened by the read that needs it.
    for (int i = 0; i < threads_.maxThreadCount(); ++i) {
        threads_.start([this] {
            try {
                Handles handles = open();
                std::lock_guard lock(mutex_);
                if (!stopping_)
                    idle_.push_back(std::move(handles));
            } catch (const cloud::BackEndException &) {
            }
        });
    }
}

ReaderPool::~ReaderPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto &engine : busy_)
            engine->interrupt();
    }
    // Reads still queued start, find the pool stopping and fail at once: every waiting read is
    // answered with that failure when the event loop turns.
    threads_.waitForDone();
}

ReaderPool::Handles ReaderPool::take()
{
    std::optional<Handles> idle;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            throw cloud::BackEndException(QStringLiteral("korvaline_server"), QString::fromLatin1(cloud::codes::kUnavailable),
                                           QStringLiteral("The server is stopping."));
        if (!idle_.empty()) {
            idle = std::move(idle_.back());
            idle_.pop_back();
            busy_.push_back(idle->engine);
        }
    }
    if (idle) {
        if (!idle->accounts) {
            idle->accounts = openAccounts();
            idle->callers.reset();
        }
        return std::move(*idle);
    }
    Handles handles = open();
    std::lock_guard lock(mutex_);
    busy_.push_back(handles.engine);
    if (stopping_)
        handles.engine->interrupt();
    return handles;
}

ReaderPool::Handles ReaderPool::open() const
{
    // The server opened (and checked) the same file at its start.
    cloud::StoreFile::Options options;
    options.pagesCheckedByOpener = true;
    Handles handles;
    handles.engine = cloud::StorageFactory::documentEngine(engineName_, databasePath_, options);
    handles.engine->setReadBudget(budgetMs_);
    handles.accounts = openAccounts();
    return handles;
}

std::shared_ptr<cloud::AccountStore> ReaderPool::openAccounts() const
{
    cloud::StoreFile::Options options;
    options.pagesCheckedByOpener = true;
    try {
        return cloud::StorageFactory::accountStore(engineName_, databasePath_, options);
    } catch (const cloud::BackEndException &) {
        // Opening lays out the accounts' tables if need be, which waits only briefly for a busy
        // writer: this read asks the server's handle, and the next one tries again.
        return nullptr;
    }
}

void ReaderPool::give(Handles handles)
{
    std::lock_guard lock(mutex_);
    busy_.erase(std::remove(busy_.begin(), busy_.end(), handles.engine), busy_.end());
    if (!stopping_)
        idle_.push_back(std::move(handles));
}

QCoro::Task<QByteArray> ReaderPool::run(QString idToken, QByteArray id, Work work)
{
    OnReader reading(threads_, [this, idToken = std::move(idToken), id = std::move(id), work = std::move(work)] {
        ReadOutcome outcome;
        try {
            Handles handles = take();
            try {
                // Written out here, envelope and all, in the UTF-8 the wire carries: a large
                // answer costs the connections' thread nothing but the sending. The buffer goes
                // with the reply to that thread and is let go of once sent.
                QByteArray message;
                message += "{\"id\":";
                message += id;
                message += ",\"ok\":true,";
                const qsizetype envelope = message.size();
                // One snapshot for the read: the store's own reads inside it join it.
                handles.engine->read([&](cloud::DocumentEngine::Reader &reader) {
                    // Judged afresh for every read, as on the connection's own thread: a revoked
                    // sign-in, a switched-off account or an expired token stops counting here.
                    // The reader's own handle keeps whom the tokens stood for while no account
                    // or session changed since; the server's handle, shared with other threads,
                    // keeps nothing.
                    std::optional<cloud::CallerIdentity> caller;
                    if (handles.accounts) {
                        if (!handles.callers)
                            handles.callers = std::make_shared<KnownCallers>();
                        // Where the engine stamps its snapshots (PostgreSQL storage), the stamp
                        // covers the accounts' tables in the same database, and asking for it
                        // lets the rules' look-ups below be kept as well.
                        caller = handles.callers->callerOf(*handles.accounts, idToken, cloud::BackendClock::nowMs(), reader.snapshotStamp());
                    } else {
                        caller = ConnectionIdentity::callerOf(*sharedAccounts_, idToken);
                    }
                    if (!caller) {
                        throw cloud::BackEndException(QStringLiteral("korvaline_server"), QString::fromLatin1(cloud::codes::kUnauthenticated),
                                                       QStringLiteral("The ID token is no longer valid; refresh it or sign in again."));
                    }
                    const auto client = std::make_shared<cloud::LocalDocumentBackend>(std::make_unique<SharedDocumentEngine>(handles.engine),
                                                                                 std::make_shared<JudgedCaller>(*caller), nullptr, rules_);
                    work(*client, message);
                });
                if (message.size() == envelope)
                    message.chop(1);
                message += '}';
                outcome.reply = cloud::WireCodec::validText(std::move(message));
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            give(std::move(handles));
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    ReadOutcome outcome = co_await reading;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(outcome.reply);
}

} // namespace server
