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
class AccountStore;
class LocalDocumentBackend;
class DocumentEngine;
} // namespace cloud

namespace server {

class KnownCallers;

// The threads that answer the clients' gets and queries, each read on a database connection of
// its own: SQLite in WAL mode lets them read beside each other and beside the one writer, so a
// heavy query occupies a reader thread, not the server. Each read has the request budget and
// fails alone with "deadline-exceeded" past it. Whom a read is for is also asked here, of the
// reader's own handle on the accounts: the connections' thread only hands requests over and
// sends the answers.
class ReaderPool {
public:
    // Appends the reply's members after the envelope ("doc":..., "docs":[...]) as compact JSON.
    using Work = std::function<void(cloud::LocalDocumentBackend &, QByteArray &reply)>;

    // `engine` names the storage engine (as StorageFactory knows it) of the store at `databasePath`.
    // `accounts` is the server's own handle on the accounts, asked when a reader could not open
    // one of its own.
    ReaderPool(QString engine, QString databasePath, std::shared_ptr<const cloud::AccessRuleSet> rules,
               std::shared_ptr<cloud::AccountStore> accounts, int threads, qint64 budgetMs);
    // Ends the reads still running ("deadline-exceeded") and waits for the threads.
    ~ReaderPool();

    // Runs `work` on a reader thread with a store handle that judges every call as the account
    // `idToken` stands for now ("unauthenticated" when it stands for none: expired, signed out,
    // switched off), and resumes the awaiting coroutine on its thread with the whole reply to
    // request `id` (its JSON text in UTF-8, as the wire carries it) ready to send, or the failure.
    QCoro::Task<QByteArray> run(QString idToken, QByteArray id, Work work);

private:
    // One reader's own connections to the documents and to the accounts.
    struct Handles {
        std::shared_ptr<cloud::DocumentEngine> engine;
        std::shared_ptr<cloud::AccountStore> accounts;
        // Whom `accounts` found the readers' ID tokens stand for.
        std::shared_ptr<KnownCallers> callers;
    };
    // Handles no other thread uses now; opened when none are free.
    Handles take();
    // A reader's own connections, opened now.
    Handles open() const;
    // A handle of the reader's own on the accounts, or null when it cannot be opened now.
    std::shared_ptr<cloud::AccountStore> openAccounts() const;
    void give(Handles handles);

    QString engineName_;
    QString databasePath_;
    // Only read once the server has started, so every reader thread may judge by them.
    std::shared_ptr<const cloud::AccessRuleSet> rules_;
    std::shared_ptr<cloud::AccountStore> sharedAccounts_;
    qint64 budgetMs_;
    QThreadPool threads_;
    std::mutex mutex_;
    std::vector<Handles> idle_;
    std::vector<std::shared_ptr<cloud::DocumentEngine>> busy_;
    bool stopping_ = false;
};

} // namespace server
