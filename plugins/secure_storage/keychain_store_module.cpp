/*
 * Runs QtKeychain jobs as coroutines behind the KeychainStore interface. Each operation builds a
 * job, sets its key and awaits runJob, which starts the job and turns its error into an Outcome.
 * Callers reach the one store object through the exported C function at the end.
 */
#include "plugins/secure_storage/keychain_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace plugins {

namespace {

KeychainStore::Outcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KeychainStore::Outcome::ok;
    case QKeychain::EntryNotFound:
        return KeychainStore::Outcome::entryNotFound;
    // SecureStorage answers this outcome by switching to its file, while an error left to the
    // default, such as a denied request, is thrown to its caller.
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        return KeychainStore::Outcome::unavailable;
    default:
        return KeychainStore::Outcome::failed;
    }
}

// The job is deleted later, not here: the coroutine resumes inside the job's own signal.
struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template <class Job>
using JobPtr = std::unique_ptr<Job, JobDeleter>;

template <class Job>
QCoro::Task<KeychainStore::Outcome> runJob(Job *job)
{
    // JobPtr owns the job. With auto-delete on, the job would also delete itself after finishing,
    // though error() and textData() are still read then.
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return outcomeOf(job->error());
}

class KeychainStoreModule final : public KeychainStore {
public:
    QCoro::Task<ReadResult> read(QString service, QString key) override
    {
        JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service));
        job->setKey(key);
        const Outcome outcome = co_await runJob(job.get());
        co_return ReadResult{outcome, outcome == Outcome::ok ? job->textData() : QString()};
    }

    QCoro::Task<Outcome> write(QString service, QString key, QString text) override
    {
        JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service));
        job->setKey(key);
        job->setTextData(text);
        co_return co_await runJob(job.get());
    }

    QCoro::Task<Outcome> remove(QString service, QString key) override
    {
        JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(service));
        job->setKey(key);
        co_return co_await runJob(job.get());
    }
};

} // namespace

} // namespace plugins

extern "C" __attribute__((visibility("default"))) plugins::KeychainStore *korvaline_keychain_store_api()
{
    // One instance for the whole process. Callers borrow the pointer and cannot delete it, because
    // the interface's destructor is protected.
    static plugins::KeychainStoreModule store;
    return &store;
}
