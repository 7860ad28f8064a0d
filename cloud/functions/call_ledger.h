#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/mutation.h"
#include "cloud/documents/resource_path.h"
#include "cloud/documents/value.h"

#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

namespace cloud {

// Exactly once for the back end's callables. A client names every call (an id it keeps across
// its own retries); the back end keeps the call's record in the store under the caller's account
// and that id, as the commit log keeps a commit's id:
//
// - every commit a run of the call makes carries the record's write in the same transaction: the
//   first one creates it (and fails if another run of the same call created it first), so two
//   runs of one call never both write;
// - once the handler has answered, the answer (or the failure it ended with) replaces the
//   running record in the next commit, and a retry of the call gets that answer without running
//   it again; the caller may hear the answer before that commit is in, and a retry in this
//   process meanwhile waits for it;
// - a retry that arrives while the call runs in this process waits for it and gets its answer;
// - a call that wrote nothing leaves no record: running it again changes nothing a first run
//   could have changed, so a retry simply runs it.
//
// A record that says "running" with no run behind it (the server stopped between the call's
// last write and its answer) answers "aborted": what the call saved stands, its answer is lost.
// On a store that several servers share, a run of another server is waited for until its lease
// (renewed by each of its writes) runs out.
//
// Records are kept for kKeepMs after they were last written: a client asks again as soon as it
// reaches the server, and a week covers a server that was down over a long weekend and a laptop
// put to sleep in the middle of a call, as for commit ids.
//
// One ledger serves every invoker of one function registry (one per process that hosts the back
// end); it holds the calls under way in this process and nothing durable.
class KORVALINE_CLOUD_EXPORT CallLedger {
public:
    static constexpr const char *kCollection = "function_calls";
    static constexpr qint64 kKeepMs = 7LL * 24 * 60 * 60 * 1000;
    // How long after its last write another server's run counts as alive: longer than any
    // callable works after its last write (one that waits for work it started, as the offer
    // archive e-mail waits for its mail, waits less than a client waits for any answer).
    static constexpr qint64 kLeaseMs = 2 * 60 * 1000;
    // A call id, as a client makes one (a UUID) and the wire accepts it.
    static constexpr int kMaxCallIdLength = 128;

    // How a call ended, as its record keeps it and every retry is told.
    struct Outcome {
        std::optional<MapValue> answer;
        // Without an answer: the failure's code and message as the caller hears them.
        QString code;
        QString message;

        static Outcome failure(QString code, QString message) { return Outcome{std::nullopt, std::move(code), std::move(message)}; }
    };

    // What one run of a call writes with each of its commits. Shared by the run's store (which
    // adds the record's write to every commit) and the invoker (which reads how it went).
    struct Stamp {
        ResourcePath record;
        MapValue running;
        QString token;
        // A commit of this run landed: the record is this run's.
        bool owned = false;
        // Another run of the same call created the record first: nothing of this run landed.
        bool lost = false;

        // The record's mutations to add to a commit of the run.
        std::vector<Mutation> mutations(qint64 nowMs) const;
    };

    CallLedger();

    // The document that keeps `account`'s call `callId`.
    static ResourcePath recordPath(const QString &account, const QString &callId);
    // A new run's stamp.
    std::shared_ptr<Stamp> newRun(const QString &account, const QString &callId, const QString &name) const;
    // The fields of a finished call's record.
    static MapValue finishedRecord(const Stamp &stamp, const Outcome &outcome, qint64 nowMs);
    // What a record says: the outcome of a finished call, none while it runs.
    static std::optional<Outcome> outcomeOf(const DocumentSnapshot &record);
    // Whether the run that holds `record` may still answer: it belongs to another process on a
    // store that several servers share (`shared`), and its lease has not run out.
    bool runMayAnswer(const DocumentSnapshot &record, bool shared, qint64 nowMs) const;

    // The run of `key` under way in this process, to wait for; none when there is none, and the
    // caller's own run is now the one under way until finish() with the same key.
    std::optional<QFuture<Outcome>> join(const QString &key);
    void finish(const QString &key, const Outcome &outcome);

    // True about once every few hundred finished records: time to let expired ones go.
    bool pruneDue() { return recorded_.fetch_add(1) % 256 == 0; }

    // Names this process's runs in their records.
    const QString &owner() const { return owner_; }

private:
    QString owner_;
    QMutex mutex_;
    std::map<QString, std::shared_ptr<QPromise<Outcome>>> underWay_;
    std::atomic<quint64> recorded_{0};
};

} // namespace cloud
