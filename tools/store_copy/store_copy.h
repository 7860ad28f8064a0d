#pragma once

#include <QString>

#include <functional>

namespace cloud {
class AccountStore;
class DocumentEngine;
} // namespace cloud

namespace storecopy {

// What was copied, for the closing report and for tests.
struct CopyCounts {
    qint64 documents = 0;
    qint64 commitRecords = 0;
    qint64 pendingTriggerRuns = 0;
    qint64 accounts = 0;
    qint64 deletedAccounts = 0;
    qint64 sessions = 0;
    qint64 actionCodes = 0;
    qint64 signInFailures = 0;
};

// Copies a firm's SQLite server database (documents, the commit ledger, the trigger outbox and
// the accounts) into another engine's empty store, so a server started on the target goes on
// where the old one stopped. The source is only read, in one snapshot: a server still running on
// it cannot make the copy half old, half new — but what it writes afterwards is not copied, so
// stop it first.
//
// The target must hold nothing yet: a second run, or a run against a database a server already
// used, fails "failed-precondition" before writing anything. Writes go in batches, each one
// transaction, with a line through `progress` after each. At the end every document, account,
// session and commit record is looked up on the target; a difference fails "internal"
// naming what is missing.
//
// Not copied: the sign-in throttling windows (they start again empty) and the key that signs
// custom tokens (it lives beside the database file, never in it).
class SqliteStoreCopy {
public:
    using Progress = std::function<void(const QString &line)>;

    SqliteStoreCopy(QString sourceFile, cloud::DocumentEngine &documents, cloud::AccountStore &accounts);

    void setBatchSize(int documents) { batchSize_ = documents; }
    CopyCounts run(const Progress &progress);

private:
    QString sourceFile_;
    cloud::DocumentEngine &documents_;
    cloud::AccountStore &accounts_;
    int batchSize_ = 500;
};

} // namespace storecopy
