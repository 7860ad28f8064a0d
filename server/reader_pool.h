#pragma once

#include "cloud/caller_identity.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace cloud {
class AccessRuleSet;
class LocalDocumentBackend;
class DocumentEngine;
} // namespace cloud

namespace server {

// The threads that answer the clients' gets and queries, each read on a database connection of
// its own: SQLite in WAL mode lets them read beside each other and beside the one writer, so a
// heavy query occupies a reader thread, not the server. Each read has the request budget and
// fails alone with "deadline-exceeded" past it.
class ReaderPool {
public:
    using Work = std::function<QJsonObject(cloud::LocalDocumentBackend &)>;

    // `engine` names the storage engine (as StorageFactory knows it) of the store at `databasePath`.
    ReaderPool(QString engine, QString databasePath, QString rootAdministratorEmail, std::shared_ptr<const cloud::AccessRuleSet> rules,
               int threads, qint64 budgetMs);
    // Ends the reads still running ("deadline-exceeded") and waits for the threads.
    ~ReaderPool();

    // Runs `work` on a reader thread with a store handle that judges every call as `caller`
    // (asked by the connection on its own thread just before), and resumes the awaiting
    // coroutine on its thread with the answer written out as compact JSON, or the failure.
    QCoro::Task<QByteArray> run(cloud::CallerIdentity caller, Work work);

private:
    // A connection no other thread uses now; opened when none is free.
    std::shared_ptr<cloud::DocumentEngine> take();
    void give(std::shared_ptr<cloud::DocumentEngine> engine);

    QString engineName_;
    QString databasePath_;
    QString rootAdministratorEmail_;
    // Only read once the server has started, so every reader thread may judge by them.
    std::shared_ptr<const cloud::AccessRuleSet> rules_;
    qint64 budgetMs_;
    QThreadPool threads_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<cloud::DocumentEngine>> idle_;
    std::vector<std::shared_ptr<cloud::DocumentEngine>> busy_;
    bool stopping_ = false;
};

} // namespace server
