#pragma once

#include <QString>

#include <deque>
#include <map>
#include <utility>

namespace server {

// What became of each commit id the clients sent, kept for a while, so that a client whose
// connection broke before the answer came can ask instead of guessing. Ids are the client's own
// choice and are kept per account, so one account can neither read nor spoil another's.
//
// An id asked about before its commit arrived is settled as "not committed" there and then: a
// commit of that id that still comes in later (from a connection that was dying) is refused,
// so a client that heard "not committed" and sends its writes again never has them twice.
class CommitLedger {
public:
    enum class Outcome { Unknown, Committed, Failed };

    explicit CommitLedger(qint64 memoryMs);

    Outcome outcome(const QString &uid, const QString &commitId, qint64 nowMs);
    void record(const QString &uid, const QString &commitId, Outcome outcome, qint64 nowMs);
    // The answer to "commit.status": an id not seen yet is settled as failed from now on.
    bool settle(const QString &uid, const QString &commitId, qint64 nowMs);

private:
    void forgetOld(qint64 nowMs);

    qint64 memoryMs_;
    using Key = std::pair<QString, QString>;
    std::map<Key, std::pair<Outcome, qint64>> outcomes_;
    // Keys in the order they were recorded, so forgetting costs nothing per commit.
    std::deque<std::pair<qint64, Key>> order_;
};

} // namespace server
