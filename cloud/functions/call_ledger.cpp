/*
 * Builds and reads the stored records of calls, and keeps a table in memory of the calls under
 * way. A run begins with newRun(), whose stamp supplies the record's writes through mutations();
 * finishedRecord() builds what replaces them, and outcomeOf() turns a stored record back into an
 * outcome. Apart from the store, join() and finish() pair up on one key: whoever joins in between
 * waits on the promise that finish() resolves.
 */
#include "cloud/functions/call_ledger.h"

#include <QCryptographicHash>
#include <QUuid>

namespace cloud {

namespace {

const QString kAccount = QStringLiteral("account");
const QString kCallId = QStringLiteral("callId");
const QString kName = QStringLiteral("name");
const QString kState = QStringLiteral("state");
const QString kToken = QStringLiteral("token");
const QString kOwner = QStringLiteral("owner");
const QString kLeaseUntilMs = QStringLiteral("leaseUntilMs");
const QString kAtMs = QStringLiteral("atMs");
const QString kAnswer = QStringLiteral("answer");
const QString kFailure = QStringLiteral("failure");
const QString kCode = QStringLiteral("code");
const QString kMessage = QStringLiteral("message");
const QString kRunning = QStringLiteral("running");
const QString kDone = QStringLiteral("done");

} // namespace

// A fresh id for each ledger, so after a restart the records of earlier runs count as another
// process's.
CallLedger::CallLedger()
    : owner_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

ResourcePath CallLedger::recordPath(const QString &account, const QString &callId)
{
    // A digest of the two: an account's id and a client's call id may hold any character, and
    // neither may reach into another's record.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(account.toUtf8());
    // Keeps the pair unambiguous: without it, account "ab" with call "c" would hash like account
    // "a" with call "bc".
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(callId.toUtf8());
    return ResourcePath::collection(QString::fromLatin1(kCollection)).child(QString::fromLatin1(hash.result().toHex()));
}

std::shared_ptr<CallLedger::Stamp> CallLedger::newRun(const QString &account, const QString &callId, const QString &name) const
{
    auto stamp = std::make_shared<Stamp>();
    stamp->record = recordPath(account, callId);
    stamp->token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The lease and the time are left out because they depend on when a commit is made;
    // mutations() adds them.
    stamp->running = {{kAccount, account}, {kCallId, callId}, {kName, name}, {kState, kRunning}, {kToken, stamp->token}, {kOwner, owner_}};
    return stamp;
}

std::vector<Mutation> CallLedger::Stamp::mutations(qint64 nowMs) const
{
    std::vector<Mutation> out;
    if (!owned) {
        // Created by this commit or by none: a second run of the call writes nothing.
        Mutation absent;
        absent.kind = Mutation::Kind::Verify;
        absent.path = record;
        absent.expectedVersion = 0;
        out.push_back(std::move(absent));
        Mutation create;
        create.kind = Mutation::Kind::Set;
        create.path = record;
        create.data = running;
        // At nowMs 1,000,000 the lease runs to 1,120,000.
        create.data[kLeaseUntilMs] = nowMs + kLeaseMs;
        create.data[kAtMs] = nowMs;
        out.push_back(std::move(create));
        return out;
    }
    Mutation renew;
    // Touches the two times only, so state, token and owner stay as the first commit wrote them.
    renew.kind = Mutation::Kind::Update;
    renew.path = record;
    renew.updates = {{FieldPath(QStringList{kLeaseUntilMs}), Value(nowMs + kLeaseMs)}, {FieldPath(QStringList{kAtMs}), Value(nowMs)}};
    out.push_back(std::move(renew));
    return out;
}

MapValue CallLedger::finishedRecord(const Stamp &stamp, const Outcome &outcome, qint64 nowMs)
{
    // This copy carries no lease: mutations() adds one to its own copy only, and a finished call
    // needs none.
    MapValue record = stamp.running;
    record[kState] = kDone;
    record[kAtMs] = nowMs;
    if (outcome.answer)
        record[kAnswer] = Value(*outcome.answer);
    else
        record[kFailure] = Value(MapValue{{kCode, outcome.code}, {kMessage, outcome.message}});
    return record;
}

std::optional<CallLedger::Outcome> CallLedger::outcomeOf(const DocumentSnapshot &record)
{
    // No record and a running one look alike here, so awaitRecordedRun() checks that the record
    // exists first.
    if (!record.exists() || record.get(kState).toString() != kDone)
        return std::nullopt;
    const Value answer = record.get(kAnswer);
    if (answer.isMap())
        return Outcome{answer.toMap(), {}, {}};
    const Value failure = record.get(kFailure);
    if (failure.isMap()) {
        const MapValue &fields = failure.toMap();
        // Text that is missing or of another type reads as empty.
        const auto text = [&](const QString &key) {
            const auto found = fields.find(key);
            return found != fields.end() && found->second.isString() ? found->second.toString() : QString();
        };
        return Outcome::failure(text(kCode), text(kMessage));
    }
    // A done record with neither map counts as success with an empty answer.
    return Outcome{MapValue{}, {}, {}};
}

bool CallLedger::runMayAnswer(const DocumentSnapshot &record, bool shared, qint64 nowMs) const
{
    // A run of this process that is not under way any more has ended without its answer; on a
    // store no other server writes, so has every run of another process.
    if (!shared || record.get(kOwner).toString() == owner_)
        return false;
    // A lease that ends exactly at nowMs has run out.
    return record.get(kLeaseUntilMs).toInteger() > nowMs;
}

std::optional<QFuture<CallLedger::Outcome>> CallLedger::join(const QString &key)
{
    // One lock spans lookup and insertion, so of two callers with the same key just one is told to
    // run.
    QMutexLocker lock(&mutex_);
    const auto found = underWay_.find(key);
    if (found != underWay_.end())
        return found->second->future();
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    underWay_.emplace(key, std::move(promise));
    return std::nullopt;
}

void CallLedger::finish(const QString &key, const Outcome &outcome)
{
    std::shared_ptr<QPromise<Outcome>> promise;
    {
        QMutexLocker lock(&mutex_);
        const auto found = underWay_.find(key);
        if (found == underWay_.end())
            return;
        promise = std::move(found->second);
        underWay_.erase(found);
    }
    // Resolved after the lock is released: a continuation that calls join() on this thread would
    // otherwise deadlock on the non-recursive mutex.
    promise->addResult(outcome);
    promise->finish();
}

} // namespace cloud
