/*
 * Remembers how commits ended, keyed by account and commit id. outcomes_ answers lookups, while
 * order_ lists the records by time, so expiry needs to look only at the front. Callers supply the
 * clock, and expiry relies on it not running backwards.
 */
#include "server/commit_ledger.h"

namespace server {

CommitLedger::CommitLedger(qint64 memoryMs)
    : memoryMs_(memoryMs)
{
}

void CommitLedger::forgetOld(qint64 nowMs)
{
    // With memoryMs_ at 1000, a record made at 5000 is forgotten from 6000 on.
    while (!order_.empty() && nowMs - order_.front().first >= memoryMs_) {
        const auto it = outcomes_.find(order_.front().second);
        // A key recorded again later stays until its own time is up.
        if (it != outcomes_.end() && it->second.second == order_.front().first)
            outcomes_.erase(it);
        order_.pop_front();
    }
}

CommitLedger::Outcome CommitLedger::outcome(const QString &uid, const QString &commitId, qint64 nowMs)
{
    forgetOld(nowMs);
    const auto it = outcomes_.find({uid, commitId});
    return it == outcomes_.end() ? Outcome::Unknown : it->second.first;
}

void CommitLedger::record(const QString &uid, const QString &commitId, Outcome outcome, qint64 nowMs)
{
    outcomes_[{uid, commitId}] = {outcome, nowMs};
    order_.emplace_back(nowMs, Key{uid, commitId});
}

bool CommitLedger::settle(const QString &uid, const QString &commitId, qint64 nowMs)
{
    const Outcome known = outcome(uid, commitId, nowMs);
    if (known == Outcome::Unknown) {
        record(uid, commitId, Outcome::Failed, nowMs);
        return false;
    }
    // An id already recorded keeps its outcome; a failed one answers false again.
    return known == Outcome::Committed;
}

} // namespace server
