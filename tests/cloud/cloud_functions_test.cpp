#include "tests/cloud/auth_test_support.h"
#include "tests/support/test_support.h"

#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "cloud/backend/functions_provider.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/transaction.h"
#include "cloud/functions/call_ledger.h"
#include "cloud/functions/secret_box.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>

using authtest::failure;
using authtest::succeed;
using authtest::value;

namespace {

// The plugin, code and message of a call's failure.
struct CallFailure {
    QString plugin;
    QString code;
    QString message;
};

CallFailure failureOf(QCoro::Task<cloud::MapValue> task)
{
    CallFailure out;
    QCoro::waitFor([](QCoro::Task<cloud::MapValue> t, CallFailure &f) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const cloud::BackEndException &e) {
            f = {e.plugin(), e.code(), e.message()};
        }
    }(std::move(task), out));
    return out;
}

// Outside the coroutine: GCC 12 cannot keep a brace-initialised map in a coroutine frame.
cloud::MapValue markedBy(const QString &uid)
{
    return {{QStringLiteral("by"), uid}};
}

class CloudFunctionsTest : public authtest::AuthFixture {
protected:
    void SetUp() override
    {
        core = std::make_shared<cloud::BackEnd>(settings);
        value(core->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings(settings)));
        auth = cloud::AccountClientProvider(core).instanceFor();
        functions.emplace(cloud::FunctionsProvider(core).instanceFor());

        // Answers with who called and what it got; writes where no client may, and tries the same
        // as the caller.
        core->functionRegistry()->registerCallable(QStringLiteral("echo"), [](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
            const cloud::MapValue marker = markedBy(request.caller.uid);
            co_await request.store.doc(QStringLiteral("back_end_only/marker")).set(marker);
            QString asCaller;
            try {
                co_await request.callerStore.doc(QStringLiteral("back_end_only/marker")).get();
            } catch (const cloud::BackEndException &e) {
                asCaller = e.code();
            }
            cloud::MapValue answer = request.data;
            answer[QStringLiteral("uid")] = request.caller.uid;
            answer[QStringLiteral("asCaller")] = asCaller;
            co_return answer;
        });
        core->functionRegistry()->registerCallable(QStringLiteral("refuse"), [](cloud::CallableRequest) -> QCoro::Task<cloud::MapValue> {
            throw cloud::BackEndException(QStringLiteral("documents"), QStringLiteral("permission-denied"), QStringLiteral("Not yours."));
            co_return cloud::MapValue{};
        });
        core->functionRegistry()->registerCallable(QStringLiteral("crash"), [](cloud::CallableRequest) -> QCoro::Task<cloud::MapValue> {
            throw std::runtime_error("inner detail /var/lib/secret");
            co_return cloud::MapValue{};
        });
    }

    std::shared_ptr<cloud::BackEnd> core;
    std::shared_ptr<cloud::AccountClient> auth;
    std::optional<cloud::BackEndFunctions> functions;
};

TEST_F(CloudFunctionsTest, CallsRunAsTheSignedInAccountWithTheBackEndsOwnStore)
{
    const CallFailure anonymous = failureOf(functions->callable(QStringLiteral("echo")).call());
    EXPECT_EQ(anonymous.code, QStringLiteral("unauthenticated"));
    EXPECT_EQ(anonymous.plugin, QStringLiteral("functions"));

    const auto user = value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    const QByteArray pdf("%PDF-1.4\0binary\xff", 16);
    const cloud::MapValue answer =
        value(functions->callable(QStringLiteral("echo")).call({{QStringLiteral("pdf"), cloud::Value::fromBytes(pdf)}}));
    EXPECT_EQ(answer.at(QStringLiteral("uid")).toString(), user.uid);
    EXPECT_EQ(answer.at(QStringLiteral("pdf")).toBytes(), pdf);
    // The handler wrote past the rules; the same read as the caller is refused.
    EXPECT_EQ(answer.at(QStringLiteral("asCaller")).toString(), QStringLiteral("permission-denied"));
    const auto marker = value(cloud::DocumentStore::openUnchecked(settings.databasePath).doc(QStringLiteral("back_end_only/marker")).get());
    EXPECT_EQ(marker.get(QStringLiteral("by")).toString(), user.uid);
}

TEST_F(CloudFunctionsTest, FailuresKeepTheHandlersCodeAndHideEverythingElse)
{
    value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    struct Case {
        const char *name;
        const char *code;
    };
    for (const Case &c : {Case{"nothing-here", "not-found"}, Case{"refuse", "permission-denied"}, Case{"crash", "internal"}}) {
        const CallFailure f = failureOf(functions->callable(QString::fromLatin1(c.name)).call());
        EXPECT_EQ(f.code, QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(f.plugin, QStringLiteral("functions")) << c.name;
        EXPECT_FALSE(f.message.contains(QStringLiteral("/var/lib/secret"))) << c.name;
    }
}

TEST_F(CloudFunctionsTest, SecretsAreSealedUnderAKeyBesideTheDatabase)
{
    cloud::SecretBox box(cloud::SecretBox::keyFileBeside(settings.databasePath));
    const QString first = box.seal(QStringLiteral(" pass word "));
    const QString second = box.seal(QStringLiteral(" pass word "));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("pass")));
    // Another box on the same database opens it; the password keeps its blanks.
    EXPECT_EQ(cloud::SecretBox(cloud::SecretBox::keyFileBeside(settings.databasePath)).open(first), QStringLiteral(" pass word "));
    EXPECT_EQ(QFileInfo(box.keyPath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A copy of the documents without the key opens nothing.
    cloud::SecretBox elsewhere(cloud::SecretBox::keyFileBeside(dir.filePath(QStringLiteral("other.sqlite3"))));
    try {
        elsewhere.open(first);
        ADD_FAILURE() << "opened under another key";
    } catch (const cloud::BackEndException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("failed-precondition"));
    }
}

// Calls that count: each run of "count" adds one to a counter in one transaction and answers the
// new figure, after waiting at the gate when one is set; "writeThenRefuse" writes and then
// refuses; "peek" writes nothing.
class CallLedgerTest : public CloudFunctionsTest {
protected:
    static QCoro::Task<qint64> countOnce(cloud::Transaction &tx, cloud::DocumentReference counter)
    {
        const cloud::DocumentSnapshot now = co_await tx.get(counter);
        const qint64 next = now.get(QStringLiteral("n")).toInteger() + 1;
        tx.set(counter, counted(next));
        co_return next;
    }

    void SetUp() override
    {
        CloudFunctionsTest::SetUp();
        const auto runs = this->runs;
        const auto gate = this->gate;
        core->functionRegistry()->registerCallable(QStringLiteral("count"), [runs, gate](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
            // Held by the frame: the handler's captures are not read after its first wait.
            const std::shared_ptr<std::optional<QFuture<void>>> gateHere = gate;
            ++*runs;
            const cloud::DocumentReference counter = request.store.doc(QStringLiteral("back_end_only/counter"));
            QCoro::Task<qint64> counting = request.store.runTransaction<qint64>([counter](cloud::Transaction &tx) { return countOnce(tx, counter); });
            const qint64 n = co_await counting;
            if (gateHere->has_value()) {
                QFuture<void> opened = **gateHere;
                co_await opened;
            }
            co_return counted(n);
        });
        core->functionRegistry()->registerCallable(QStringLiteral("writeThenRefuse"), [runs](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
            ++*runs;
            const cloud::DocumentReference refused = request.store.doc(QStringLiteral("back_end_only/refused"));
            QCoro::Task<void> writing = refused.set(counted(*runs));
            co_await writing;
            throw cloud::BackEndException(QStringLiteral("functions"), QStringLiteral("permission-denied"), QStringLiteral("Not after all."));
        });
        core->functionRegistry()->registerCallable(QStringLiteral("peek"), [runs](cloud::CallableRequest) -> QCoro::Task<cloud::MapValue> {
            ++*runs;
            co_return counted(*runs);
        });
    }

    static cloud::MapValue counted(qint64 n) { return {{QStringLiteral("n"), n}}; }
    cloud::FunctionCall callable(const char *name) const { return functions->callable(QString::fromLatin1(name)); }
    qint64 answerOf(const char *name, const QString &callId) { return value(callable(name).call({}, callId)).at(QStringLiteral("n")).toInteger(); }
    cloud::DocumentStore operatorStore() const { return cloud::DocumentStore::openUnchecked(settings.databasePath); }
    qint64 counter() { return value(operatorStore().doc(QStringLiteral("back_end_only/counter")).get()).get(QStringLiteral("n")).toInteger(); }
    size_t records() { return value(operatorStore().collection(QString::fromLatin1(cloud::CallLedger::kCollection)).get()).docs().size(); }

    std::shared_ptr<int> runs = std::make_shared<int>(0);
    std::shared_ptr<std::optional<QFuture<void>>> gate = std::make_shared<std::optional<QFuture<void>>>();
};

TEST_F(CallLedgerTest, ACallIdRunsOnceAndItsRepeatsGetTheFirstAnswer)
{
    const auto ada = value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    // A record older than any retry a client makes goes with the records the back end keeps.
    const cloud::ResourcePath expired = cloud::CallLedger::recordPath(ada.uid, QStringLiteral("long-ago"));
    succeed(operatorStore().doc(expired.toString()).set({{"account", ada.uid}, {"callId", "long-ago"}, {"name", "count"}, {"state", "done"},
                                                         {"answer", counted(99)}, {"atMs", 1}}));
    EXPECT_EQ(answerOf("count", QStringLiteral("long-ago")), 99);
    EXPECT_EQ(answerOf("count", QStringLiteral("first")), 1);
    EXPECT_FALSE(value(operatorStore().doc(expired.toString()).get()).exists());
    EXPECT_EQ(answerOf("count", QStringLiteral("first")), 1);
    EXPECT_EQ(answerOf("count", QStringLiteral("second")), 2);
    EXPECT_EQ(*runs, 2);
    EXPECT_EQ(counter(), 2);
    // A call that wrote and then failed fails the same way again, and writes nothing more.
    EXPECT_EQ(failureOf(callable("writeThenRefuse").call({}, QStringLiteral("third"))).code, QStringLiteral("permission-denied"));
    const CallFailure again = failureOf(callable("writeThenRefuse").call({}, QStringLiteral("third")));
    EXPECT_EQ(again.code, QStringLiteral("permission-denied"));
    EXPECT_EQ(again.message, QStringLiteral("Not after all."));
    EXPECT_EQ(*runs, 3);
    // One id names one call: another callable under it is refused, not answered with its answer.
    EXPECT_EQ(failureOf(callable("peek").call({}, QStringLiteral("first"))).code, QStringLiteral("invalid-argument"));
    // A call that wrote nothing leaves no record: running it again changes nothing.
    EXPECT_EQ(answerOf("peek", QStringLiteral("fourth")), 4);
    EXPECT_EQ(answerOf("peek", QStringLiteral("fourth")), 5);
    EXPECT_EQ(records(), 3u);
    EXPECT_EQ(failureOf(callable("count").call({}, QString())).code, QStringLiteral("invalid-argument"));
    EXPECT_EQ(failureOf(callable("count").call({}, QString(cloud::CallLedger::kMaxCallIdLength + 1, QLatin1Char('x')))).code,
              QStringLiteral("invalid-argument"));

    // Another account's call under the same id is its own.
    succeed(auth->signOut());
    value(auth->createUserWithEmailAndPassword(QStringLiteral("bob@example.com"), QStringLiteral("secret1")));
    EXPECT_EQ(answerOf("count", QStringLiteral("first")), 3);
    EXPECT_NE(cloud::CallLedger::recordPath(ada.uid, QStringLiteral("first")), cloud::CallLedger::recordPath(auth->currentUser()->uid, QStringLiteral("first")));
}

// The first attempt still runs when its repeat arrives (its answer was lost on the way): the
// repeat waits for it and gets its answer; the callable runs once.
TEST_F(CallLedgerTest, ARepeatOfACallStillRunningWaitsForItsAnswer)
{
    value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    QPromise<void> opening;
    opening.start();
    *gate = opening.future();
    auto first = std::make_shared<std::optional<qint64>>();
    auto repeat = std::make_shared<std::optional<qint64>>();
    const auto callInto = [this](std::shared_ptr<std::optional<qint64>> into) -> QCoro::Task<void> {
        const cloud::MapValue answer = co_await callable("count").call({}, QStringLiteral("slow"));
        *into = answer.at(QStringLiteral("n")).toInteger();
    };
    QCoro::Task<void> firstCall = callInto(first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return counter() == 1; }));
    QCoro::Task<void> repeatCall = callInto(repeat);
    // Its write is in, its answer is not: nothing has answered yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->has_value());
    EXPECT_FALSE(repeat->has_value());

    opening.finish();
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->has_value() && repeat->has_value(); }));
    EXPECT_EQ(**first, 1);
    EXPECT_EQ(**repeat, 1);
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(counter(), 1);
}

// A record that says the call runs, with no run behind it (the back end stopped between the
// call's last write and its answer): a repeat learns that the answer was lost, and does not run
// the call a second time.
TEST_F(CallLedgerTest, ACallLeftRunningByAStoppedBackEndAnswersAborted)
{
    const auto ada = value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    const cloud::ResourcePath record = cloud::CallLedger::recordPath(ada.uid, QStringLiteral("cut-short"));
    succeed(operatorStore().doc(record.toString()).set({{"account", ada.uid}, {"callId", "cut-short"}, {"name", "count"}, {"state", "running"},
                                                        {"token", "t"}, {"owner", "a stopped process"}, {"leaseUntilMs", qint64(1) << 50},
                                                        {"atMs", 1}}));
    const CallFailure lost = failureOf(callable("count").call({}, QStringLiteral("cut-short")));
    EXPECT_EQ(lost.code, QStringLiteral("aborted"));
    EXPECT_TRUE(lost.message.contains(QStringLiteral("answer was lost"))) << lost.message.toStdString();
    EXPECT_EQ(*runs, 0);
}

} // namespace
