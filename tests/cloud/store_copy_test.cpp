/*
 * Checks the copying of a SQLite store into PostgreSQL, through the copying class and through the
 * command line tool. The fixture fills a source file by way of the account client, the account
 * store and the document engine, and keeps the uids and the saved sign-in for later comparison.
 * The main test copies that file, opens the target afresh and uses it as a server and its clients
 * would. The others cover refused targets and sources, the import of a batch as a whole, and the
 * tool's exit codes, output and key file.
 */
#include "tests/cloud/auth_test_support.h"
#include "tests/cloud/store_test_support.h"
#include "tests/support/postgres_cluster.h"

#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/storage_factory.h"
#include "tools/store_copy/store_copy.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

using authtest::failure;
using authtest::succeed;
using authtest::value;

namespace {

using cloud::DocumentEngine;
using cloud::MapValue;
using cloud::Mutation;
using cloud::ResourcePath;
using cloud::Timestamp;
using cloud::Value;

// The data is taken by value and moved on, so a caller can pass a literal map or, like SetUp with
// the firm, a copy of its own.
Mutation setDocument(const QString &path, MapValue data)
{
    Mutation m;
    m.kind = Mutation::Kind::Set;
    m.path = ResourcePath::document(path);
    m.data = std::move(data);
    return m;
}

using storetest::failureCode;

// SetUp and the tests address these by index: 0 is the firm, 1 to 3 its offers, 4 a line nested
// under the first offer, 5 a document outside the firm. A path added here must also be written in
// SetUp, and the literal "of 6" and "6 documents" texts must follow.
const QStringList kPaths = {
    QStringLiteral("firms/acme"),
    QStringLiteral("firms/acme/offers/o1"),
    QStringLiteral("firms/acme/offers/o2"),
    QStringLiteral("firms/acme/offers/o3"),
    QStringLiteral("firms/acme/offers/o1/lines/l1"),
    QStringLiteral("settings/global"),
};

// A firm's server database as a server of this build leaves it: documents in nested
// collections with every kind of value, written by an account and by maintenance; a commit id
// that landed and one settled as lost; a trigger run that failed once and waits; an account with
// a password and a live session; a deleted account; an unused action code; a sign-in lockout.
class StoreCopyTest : public authtest::AuthFixture {
protected:
    void SetUp() override
    {
        cloud::registerPostgresStorage();
        {
            // The documents lay out the file first, as the server opens them.
            cloud::SqliteDocumentEngine engine(settings.databasePath);
        }
        // This client saves its sign-in in the fixture's persistence, which outlives the client,
        // so a later client can take the session up again.
        auto client = makeAuth(keep);
        ada = value(client->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1"))).uid;
        auto leaving = makeAuth();
        gone = value(leaving->createUserWithEmailAndPassword(QStringLiteral("gone@example.com"), QStringLiteral("secret2"))).uid;
        succeed(leaving->deleteCurrentUser());

        // The code and the lockout go straight into the account store, so the tests know the exact
        // bytes and times to look for: the code runs out one hour after nowMs, the lockout ten
        // minutes after it.
        const auto accounts = cloud::AuthStore::open(settings.databasePath);
        accounts->insertActionCode({QByteArray("\x01\x02code", 6), QStringLiteral("resetPassword"), ada,
                                    QStringLiteral("ada@example.com"), nowMs + 3'600'000});
        accounts->setFailures(QStringLiteral("mallory@example.com"), {5, nowMs - 1000, nowMs + 600'000});

        cloud::SqliteDocumentEngine engine(settings.databasePath);
        // Several values are picked to show a loss in conversion. The staff number lies just
        // beyond 2^53, so a trip through a double would change its last digit; the founding time
        // ends in 123 microseconds, which milliseconds would drop; the logo starts with a zero
        // byte, hence its explicit length. The names hold letters outside ASCII.
        const MapValue firm{
            {QStringLiteral("name"), Value(QStringLiteral("Łódź Tanks Sp. z o.o."))},
            {QStringLiteral("active"), Value(true)},
            {QStringLiteral("nothing"), Value(nullptr)},
            {QStringLiteral("staff"), Value(qint64(-9'007'199'254'740'993))},
            {QStringLiteral("rating"), Value(4.25)},
            {QStringLiteral("founded"), Value(Timestamp::fromMicrosecondsSinceEpoch(946'684'800'000'123))},
            {QStringLiteral("logo"), Value::fromBytes(QByteArray("\0\x01\xff", 3))},
            {QStringLiteral("tags"), Value(cloud::ArrayValue{Value("tank"), Value(qint64(2)), Value(MapValue{{QStringLiteral("k"), Value("v")}})})},
            {QStringLiteral("address"), Value(MapValue{{QStringLiteral("city"), Value("Gdańsk")}, {QStringLiteral("zip"), Value("80-001")}})},
        };
        engine.commit({setDocument(kPaths[0], firm)}, ada, {});
        // The index picks the path and the values alike: totals are 100, 200 and 300, and only the
        // second offer is a draft. The query after the copy relies on this.
        for (int i = 1; i <= 3; ++i) {
            engine.commit({setDocument(kPaths[i], {{QStringLiteral("number"), Value(qint64(i))}, {QStringLiteral("total"), Value(100.0 * i)},
                                                   {QStringLiteral("state"), Value(i == 2 ? "draft" : "sent")}})},
                          ada, {});
        }
        engine.commit({setDocument(kPaths[4], {{QStringLiteral("quantity"), Value(qint64(3))}})}, ada, {});
        // Written without an account id, so the later comparison of createdBy also covers a
        // document that no account wrote.
        engine.commit({setDocument(kPaths[5], {{QStringLiteral("theme"), Value("dark")}})}, QString(), {});
        // A later change of the firm: its update time moves on, its creation stays.
        Mutation rename;
        rename.kind = Mutation::Kind::Update;
        rename.path = ResourcePath::document(kPaths[0]);
        rename.updates.emplace_back(cloud::FieldPath({QStringLiteral("active")}), Value(false));
        // Only this commit carries an id. Together with the id settled on the next line it makes
        // the two commit records the copy has to report.
        engine.commit({rename}, ada, {}, QStringLiteral("commit-landed"));
        // Settling an id that never arrived records it as not committed, so a commit that comes
        // later under that id is refused.
        engine.settleCommit(ada, QStringLiteral("commit-lost"));

        DocumentEngine::OutboxEntry run;
        run.trigger = QStringLiteral("offerCreated");
        run.path = ResourcePath::document(kPaths[1]);
        run.after = {{QStringLiteral("number"), Value(qint64(1))}};
        run.createdBy = ada;
        run.writtenBy = ada;
        // A run enters the outbox only through the view of a commit, so this commit has no
        // mutations and just a guard that enqueues. The number of documents stays at six.
        const auto enqueued = engine.commit({}, ada, [&](DocumentEngine::CommitView &view) { view.enqueue(run); });
        // Postponing counts a failed attempt and leaves the run pending.
        engine.postponeWork(enqueued.outbox.at(0).id);
    }

    // Shared by the client in SetUp and the one that restores the session on the copied store.
    std::shared_ptr<authtest::MemoryPersistence> keep = std::make_shared<authtest::MemoryPersistence>();
    QString ada;
    QString gone;
};

TEST_F(StoreCopyTest, AServerOnTheCopyGoesOnWhereTheOldOneStopped)
{
    const QString url = testsupport::PostgresCluster::shared().createDatabase();
    QStringList progress;
    storecopy::CopyCounts counts;
    {
        // The copying handles live only in this block. What is compared below therefore comes from
        // the database and not from anything they held in memory.
        auto documents = cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), url);
        auto accounts = cloud::StorageFactory::accountStore(QString::fromLatin1(cloud::kPostgresEngine), url);
        storecopy::SqliteStoreCopy copy(settings.databasePath, *documents, *accounts);
        copy.setBatchSize(2);
        counts = copy.run([&](const QString &line) { progress << line; });
    }
    EXPECT_EQ(counts.documents, kPaths.size());
    EXPECT_EQ(counts.commitRecords, 2);
    EXPECT_EQ(counts.pendingTriggerRuns, 1);
    // Two accounts were made and one was deleted: the deleted one counts only as such, and the one
    // session left is Ada's.
    EXPECT_EQ(counts.accounts, 1);
    EXPECT_EQ(counts.deletedAccounts, 1);
    EXPECT_EQ(counts.sessions, 1);
    EXPECT_EQ(counts.actionCodes, 1);
    EXPECT_EQ(counts.signInFailures, 1);
    // Batches of two: three transactions for six documents, each reported.
    EXPECT_TRUE(progress.contains(QStringLiteral("documents: 2 of 6"))) << progress.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(progress.contains(QStringLiteral("documents: 4 of 6")));
    EXPECT_TRUE(progress.contains(QStringLiteral("documents: 6 of 6")));

    // Opened afresh, as a server on PostgreSQL opens it.
    auto target = cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), url);
    cloud::SqliteDocumentEngine source(settings.databasePath);
    // Gives an empty optional when the document is missing, which the assertion in the loop
    // catches before anything is dereferenced.
    const auto read = [](DocumentEngine &engine, const QString &path) {
        std::optional<cloud::StoredDocument> doc;
        engine.read([&](DocumentEngine::Reader &reader) { doc = reader.get(ResourcePath::document(path)); });
        return doc;
    };
    for (const QString &path : kPaths) {
        SCOPED_TRACE(path.toStdString());
        const auto before = read(source, path);
        const auto after = read(*target, path);
        ASSERT_TRUE(before && after);
        EXPECT_TRUE(after->fields == before->fields);
        // The times and the author have to be carried over from the source; an import that stamped
        // its own would fail here.
        EXPECT_EQ(after->createTime, before->createTime);
        EXPECT_EQ(after->updateTime, before->updateTime);
        EXPECT_EQ(after->createdBy, before->createdBy);
    }
    // The rename in SetUp moved the update time on. As the two times differ, the comparisons above
    // would also notice a copy that swapped them.
    EXPECT_NE(read(*target, kPaths[0])->createTime, read(*target, kPaths[0])->updateTime);

    // The copy is indexed: a filtered, ordered page answers as on the old store.
    cloud::QueryDefinition sent;
    sent.collection = ResourcePath::collection(QStringLiteral("firms/acme/offers"));
    sent.filters.push_back({cloud::FieldPath({QStringLiteral("state")}), cloud::QueryDefinition::Operator::Equal, Value("sent")});
    // Descending by total: of the sent offers, o1 has 100 and o3 has 300, so a page of one holds
    // o3. Ignoring the order could give o1, and ignoring the filter would not show here, as the
    // draft has 200.
    sent.orderBy.push_back({cloud::FieldPath({QStringLiteral("total")}), true});
    sent.limit = 1;
    const auto page = [&](DocumentEngine &engine) {
        QStringList paths;
        engine.read([&](DocumentEngine::Reader &reader) {
            for (const cloud::StoredDocument &doc : reader.query(cloud::QueryMatcher(sent), {}))
                paths << doc.path.toString();
        });
        return paths;
    };
    EXPECT_EQ(page(*target), QStringList{QStringLiteral("firms/acme/offers/o3")});
    // The old store answers the same query, so the literal expectation above is tied to its
    // behaviour too.
    EXPECT_EQ(page(*target), page(source));

    // A client asking about its commits after the move hears what it heard before.
    const Mutation again = setDocument(kPaths[5], {{QStringLiteral("theme"), Value("light")}});
    // The mutation would turn the theme from dark to light, so if either of these commits wrote
    // anything, the comparison with the source below would show it.
    EXPECT_FALSE(target->commit({again}, ada, {}, QStringLiteral("commit-landed")).applied);
    EXPECT_EQ(failureCode([&] { target->commit({again}, ada, {}, QStringLiteral("commit-lost")); }), QStringLiteral("failed-precondition"));
    EXPECT_TRUE(read(*target, kPaths[5])->fields == read(source, kPaths[5])->fields);

    // The trigger run that was waiting still waits.
    const auto pending = target->pendingWork();
    // Asserted and not just expected, because the lines below index the first entry.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].trigger, QStringLiteral("offerCreated"));
    EXPECT_EQ(pending[0].path.toString(), kPaths[1]);
    EXPECT_TRUE(pending[0].after == (MapValue{{QStringLiteral("number"), Value(qint64(1))}}));
    // The run was queued without an earlier state. A copy that turned this absence into an empty
    // map would be caught here.
    EXPECT_FALSE(pending[0].before);

    // The accounts: the device's saved sign-in goes on, the password works, the deleted account
    // stays deleted, a lockout stays in force, the mailed code can still be used once.
    const auto accounts = cloud::StorageFactory::accountStore(QString::fromLatin1(cloud::kPostgresEngine), url);
    // No password is given: the sign-in kept on the device has to match the session that was
    // copied.
    cloud::AccountClient restored(accounts, std::make_shared<cloud::AccountMailer>(settings), keep);
    succeed(restored.restoreSession());
    ASSERT_TRUE(restored.currentUser());
    EXPECT_EQ(restored.currentUser()->uid, ada);
    // Without the saved sign-in this client has nothing to restore and depends on the copied
    // password data.
    cloud::AccountClient fresh(accounts, std::make_shared<cloud::AccountMailer>(settings));
    EXPECT_EQ(value(fresh.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1"))).uid, ada);
    EXPECT_EQ(failure(fresh.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret2"))),
              QStringLiteral("invalid-credential"));
    EXPECT_TRUE(accounts->isDeleted(gone));
    // The address is new and only the uid is that of the deleted account, so it is the uid that
    // must stay barred.
    EXPECT_FALSE(accounts->insertAccount({gone, QStringLiteral("back@example.com"), {}, false, false, nowMs, 0}));
    EXPECT_EQ(accounts->failures(QStringLiteral("mallory@example.com")).lockedUntilMs, nowMs + 600'000);
    EXPECT_TRUE(accounts->takeActionCode(QByteArray("\x01\x02code", 6)));
    // The first take used the code up, so the second finds nothing.
    EXPECT_FALSE(accounts->takeActionCode(QByteArray("\x01\x02code", 6)));
}

TEST_F(StoreCopyTest, RefusesATargetThatHoldsDataAndWritesNothing)
{
    // Opens new handles for each call and drops them at its end, so a second copy learns of the
    // first only through the database.
    const auto copyInto = [&](const QString &url) {
        auto documents = cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), url);
        auto accounts = cloud::StorageFactory::accountStore(QString::fromLatin1(cloud::kPostgresEngine), url);
        storecopy::SqliteStoreCopy(settings.databasePath, *documents, *accounts).run([](const QString &) {});
    };
    // The latest sequence number serves as the witness for writes: if it is unchanged after a
    // refusal, no document was added.
    const auto latest = [](const QString &url) {
        return cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), url)->latestSequence();
    };

    // Run twice.
    const QString copied = testsupport::PostgresCluster::shared().createDatabase();
    copyInto(copied);
    const qint64 afterFirst = latest(copied);
    EXPECT_EQ(failureCode([&] { copyInto(copied); }), QStringLiteral("failed-precondition"));
    EXPECT_EQ(latest(copied), afterFirst);

    // No documents yet, but an account under one of the source's addresses.
    const QString taken = testsupport::PostgresCluster::shared().createDatabase();
    // Opened and dropped at once: it writes no document, and the sequence is still expected to be
    // 0 at the end.
    cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), taken);
    cloud::StorageFactory::accountStore(QString::fromLatin1(cloud::kPostgresEngine), taken)
        ->insertAccount({QStringLiteral("someone"), QStringLiteral("ada@example.com"), {}, false, false, nowMs, 0});
    // Only the address clashes, as the uid differs from Ada's. The sequence of 0 on the next line
    // shows that the clash was found before any document was copied.
    EXPECT_EQ(failureCode([&] { copyInto(taken); }), QStringLiteral("failed-precondition"));
    EXPECT_EQ(latest(taken), 0);

    // Not a server's database at all.
    QFile other(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a database");
    other.close();
    const QString empty = testsupport::PostgresCluster::shared().createDatabase();
    auto documents = cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), empty);
    auto accounts = cloud::StorageFactory::accountStore(QString::fromLatin1(cloud::kPostgresEngine), empty);
    // Any failure will do for a file that is no database: "none" is what the helper gives when
    // nothing was thrown. A missing file, below, must be reported with its own code.
    EXPECT_NE(failureCode([&] { storecopy::SqliteStoreCopy(other.fileName(), *documents, *accounts).run([](const QString &) {}); }),
              QStringLiteral("none"));
    EXPECT_EQ(failureCode([&] {
                  storecopy::SqliteStoreCopy(dir.filePath(QStringLiteral("missing.db")), *documents, *accounts).run([](const QString &) {});
              }),
              QStringLiteral("not-found"));
    EXPECT_EQ(documents->latestSequence(), 0);
}

// A batch of the copy lands whole or not at all: a path already taken fails it before any
// document of it is visible.
TEST(PostgresImport, ABatchWithATakenPathWritesNothing)
{
    // This test runs without the fixture, so it registers the PostgreSQL storage itself.
    cloud::registerPostgresStorage();
    const QString url = testsupport::PostgresCluster::shared().createDatabase();
    auto engine = cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), url);
    const auto doc = [](const QString &path) {
        cloud::StoredDocument d;
        d.path = ResourcePath::document(path);
        d.fields = {{QStringLiteral("n"), Value(qint64(1))}};
        // Fixed times of 1 and 2 milliseconds after the epoch cannot be mistaken for the time of
        // the import.
        d.createTime = Timestamp::fromMicrosecondsSinceEpoch(1'000);
        d.updateTime = Timestamp::fromMicrosecondsSinceEpoch(2'000);
        return d;
    };
    engine->importDocuments({doc(QStringLiteral("a/taken"))});
    // The free path is listed before the taken one, so an import that committed document by
    // document could leave it behind.
    EXPECT_EQ(failureCode([&] { engine->importDocuments({doc(QStringLiteral("a/fresh")), doc(QStringLiteral("a/taken"))}); }),
              QStringLiteral("already-exists"));
    engine->read([&](DocumentEngine::Reader &reader) {
        EXPECT_FALSE(reader.get(ResourcePath::document(QStringLiteral("a/fresh"))));
        // Guards the dereference on the next line. Inside a lambda the assertion leaves only the
        // lambda, and the test goes on after the read.
        ASSERT_TRUE(reader.get(ResourcePath::document(QStringLiteral("a/taken"))));
        EXPECT_EQ(reader.get(ResourcePath::document(QStringLiteral("a/taken")))->updateTime, Timestamp::fromMicrosecondsSinceEpoch(2'000));
    });
    // Each copied document is news to a listener like any write.
    EXPECT_EQ(engine->changesSince(0).paths, std::vector<ResourcePath>{ResourcePath::document(QStringLiteral("a/taken"))});
}

// The command as an administrator runs it: the target from the server's own settings, the
// database password never printed.
TEST_F(StoreCopyTest, TheCommandCopiesOnceAndNeverPrintsThePassword)
{
    // The password added to the connection string is a distinctive text that the tool's output can
    // be searched for.
    const QString url = testsupport::PostgresCluster::shared().createDatabase() + QStringLiteral(" password=hunter2-in-url");
    QFile sourceKey(settings.databasePath + QStringLiteral("-token.key"));
    ASSERT_TRUE(sourceKey.open(QIODevice::WriteOnly));
    const QByteArray key(32, '\x5a');
    sourceKey.write(key);
    sourceKey.close();
    const QString keyFile = dir.filePath(QStringLiteral("servers/token.key"));
    // Only the folder is made here; the key file itself has to come from the tool.
    QDir().mkpath(QFileInfo(keyFile).absolutePath());
    // Returns the tool's exit code, or -1 if it did not start or finish within two minutes, a
    // value none of the expectations below accept. The output is filled only when the tool
    // finished.
    const auto run = [&](const QString &target, QString &output) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removes a target inherited from the machine, so that a run with an empty target really
        // has none.
        environment.remove(QStringLiteral("KORVALINE_DATABASE_URL"));
        environment.insert(QStringLiteral("KORVALINE_SERVER_SIGNING_KEY_FILE"), keyFile);
        if (!target.isEmpty())
            environment.insert(QStringLiteral("KORVALINE_DATABASE_URL"), target);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(KORVALINE_STORE_COPY_EXECUTABLE), {settings.databasePath});
        if (!tool.waitForFinished(120000))
            return -1;
        // Both streams are joined, so the search for the password covers error messages as well.
        output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    };
    QString output;
    EXPECT_EQ(run(url, output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Copied and checked: 6 documents"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("hunter2"))) << output.toStdString();
    // The servers on PostgreSQL get the key that signed the old server's custom tokens, owner-only.
    QFile carried(keyFile);
    ASSERT_TRUE(carried.open(QIODevice::ReadOnly));
    EXPECT_EQ(carried.readAll(), key);
    // The mask keeps only the bits for group and others, and none of them may be set. The owner's
    // own bits are left open.
    EXPECT_EQ(carried.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The first run filled the target, so the same command now has to refuse, with exit code 1 and
    // a message that still hides the password.
    EXPECT_EQ(run(url, output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("already holds"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("hunter2"))) << output.toStdString();
    // A missing target has an exit code of its own, 2, which tells it from a refused copy.
    EXPECT_EQ(run(QString(), output), 2);
}

} // namespace
