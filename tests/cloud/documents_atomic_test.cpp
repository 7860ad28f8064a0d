/*
 * Exercises the all-or-nothing promise of batches and transactions in every back-end mode. Batches
 * are collected locally and sent by commit(); transactions run a coroutine that reads, then
 * writes, and is run again when a document it read has changed meanwhile. The tests provoke a
 * failure or a conflict and then read the documents back, to see that either everything or nothing
 * was stored.
 */
#include "tests/cloud/backend_testbed.h"

#include "tests/support/test_support.h"

#include <QCoroTimer>

#include <chrono>

using namespace cloud;
using namespace storetest;
using namespace backendtest;
using namespace std::chrono_literals;

namespace {

class FirestoreAtomicWrites : public FirmFixture {
protected:
    int count(const QString &collection) { return value(db().collection(collection).get()).size(); }
};

} // namespace

TEST_P(FirestoreAtomicWrites, BatchOfManyWritesCommitsWhole)
{
    WriteBatch batch = db().batch();
    for (int i = 0; i < 600; ++i)
        batch.set(db().doc(QStringLiteral("bulk/d%1").arg(i)), {{"i", i}});
    // A batch can be committed once; the second commit below fails with failed-precondition
    // instead of writing again.
    succeed(batch.commit());
    EXPECT_EQ(count(QStringLiteral("bulk")), 600);
    EXPECT_EQ(failure(batch.commit()), QStringLiteral("failed-precondition"));
}

TEST_P(FirestoreAtomicWrites, FailureInTheMiddleOfABatchWritesNothing)
{
    succeed(db().doc(QStringLiteral("bulk/keep")).set({{"v", 1}}));
    WriteBatch batch = db().batch();
    for (int i = 0; i < 300; ++i)
        batch.set(db().doc(QStringLiteral("bulk/d%1").arg(i)), {{"i", i}});
    batch.update(db().doc(QStringLiteral("bulk/keep")), {{"v", 2}});
    // The one write that fails, as its target does not exist. There are 301 valid writes before it
    // and a delete after it, and none may take effect: one document remains, with v still 1.
    batch.update(db().doc(QStringLiteral("bulk/missing")), {{"v", 1}});
    batch.deleteDocument(db().doc(QStringLiteral("bulk/keep")));
    EXPECT_EQ(failure(batch.commit()), QStringLiteral("not-found"));

    EXPECT_EQ(count(QStringLiteral("bulk")), 1);
    EXPECT_EQ(value(db().doc(QStringLiteral("bulk/keep")).get()).get(QStringLiteral("v")), Value(1));
}

TEST_P(FirestoreAtomicWrites, ConcurrentTransactionsOnOneCounterGetDistinctNumbers)
{
    const DocumentReference counter = db().doc(QStringLiteral("counters/work_order_number"));
    int attempts = 0;
    // Each attempt reads, lets the other transaction run, then writes: one of them must retry.
    const auto allocate = [&]() -> QCoro::Task<qint64> {
        co_return co_await db().runTransaction<qint64>([&](Transaction &tx) -> QCoro::Task<qint64> {
            ++attempts;
            const DocumentSnapshot snap = co_await tx.get(counter);
            // Without a counter document the first number is 2999 + 1 = 3000; the transaction that
            // loses must read again to get 3001.
            const qint64 next = (snap.exists() ? snap.get(QStringLiteral("current")).toInteger() : 2999) + 1;
            // Gives the other transaction time to read the same value before this one writes.
            co_await QCoro::sleepFor(20ms);
            tx.set(counter, {{"current", next}}, SetOptions::merge());
            co_return next;
        });
    };
    std::vector<qint64> results;
    // Both lambdas are named locals because a coroutine reaches its captures through the lambda
    // object, which must outlive the running task.
    const auto collect = [&](QCoro::Task<qint64> task) -> QCoro::Task<> { results.push_back(co_await std::move(task)); };
    QCoro::Task<> first = collect(allocate());
    QCoro::Task<> second = collect(allocate());
    ASSERT_TRUE(testsupport::waitUntil([&] { return results.size() == 2; }));

    // Either transaction may finish first, so the numbers are sorted before they are compared.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<qint64>{3000, 3001}));
    // Two first attempts and at least one repeat by the transaction that lost.
    EXPECT_GE(attempts, 3);
    EXPECT_EQ(value(counter.get()).get(QStringLiteral("current")), Value(3001));
}

TEST_P(FirestoreAtomicWrites, TransactionThatKeepsConflictingGivesUpWithAborted)
{
    const DocumentReference doc = db().doc(QStringLiteral("hot/doc"));
    // Another computer of the firm, as the server sees its writes.
    DocumentStore other = operatorStore();
    int attempts = 0;
    const QString code = failure(db().runTransaction<bool>(
        [&](Transaction &tx) -> QCoro::Task<bool> {
            ++attempts;
            // The read is what makes the rival's write a conflict.
            co_await tx.get(doc);
            // A rival commit. (The map is filled step by step: a braced list here trips GCC 12.)
            MapValue rival;
            // Records the attempt number, so the final value 3 shows that the last rival write
            // stood and the transaction stored nothing.
            rival[QString::fromLatin1("writer")] = attempts;
            co_await other.doc(doc.path()).set(rival);
            tx.set(doc, {{"writer", QString::fromLatin1("transaction")}});
            co_return true;
        },
        3));
    EXPECT_EQ(code, QStringLiteral("aborted"));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(value(doc.get()).get(QStringLiteral("writer")), Value(3));
}

// Covers two failures: a read after a write is refused as invalid-argument, and an update of a
// missing document fails with not-found. In both the earlier set of the same transaction must
// vanish, so the document does not exist at the end.
TEST_P(FirestoreAtomicWrites, FailedTransactionWritesNothingAndReadsMustComeFirst)
{
    const DocumentReference doc = db().doc(QStringLiteral("t/doc"));
    EXPECT_EQ(failure(db().runTransaction<bool>([&](Transaction &tx) -> QCoro::Task<bool> {
                  tx.set(doc, {{"v", 1}});
                  co_await tx.get(doc);
                  co_return true;
              })),
              QStringLiteral("invalid-argument"));
    EXPECT_EQ(failure(db().runTransaction<bool>([&](Transaction &tx) -> QCoro::Task<bool> {
                  tx.set(doc, {{"v", 1}});
                  tx.update(db().doc(QStringLiteral("t/missing")), {{"v", 1}});
                  co_return true;
              })),
              QStringLiteral("not-found"));
    EXPECT_FALSE(value(doc.get()).exists());
}

INSTANTIATE_TEST_SUITE_P(Modes, FirestoreAtomicWrites, allModes(), modeName);
