/*
 * Puts real files on disk into a given state, opens them as a store and checks which StoreProblem
 * comes back, or that none does. Most of the opening checks go through openingProblem, which turns
 * the exception into a value that can be compared. Where a file must be refused, a snapshot taken
 * after the state is built and before the first opening is compared with one taken afterwards, so
 * even a stray side file counts as a change. Several tests put the document store and the account
 * store on the same path, because both must judge the file alike. The rest covers writes to a file
 * pulled away while open, replacing a file on a full disk, and finding a damaged page.
 */
#include "cloud/atomic_file.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/store_file.h"
#include "tests/cloud/store_file_cases.h"
#include "tests/cloud/store_test_support.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace storecases;

namespace {

// The failure of opening `path` as the application opens it, or nothing.
std::optional<cloud::StoreProblem> openingProblem(const QString &path, const cloud::StoreFile::Options &options = {})
{
    try {
        // The returned store is a temporary that goes at the end of this statement, so callers can
        // open the path again afterwards. An exception of another type is not caught and fails the
        // test.
        cloud::DocumentStore::open(path, std::make_shared<storetest::TestIdentity>(), options);
    } catch (const cloud::StoreFileException &e) {
        // Checked here so that each refusal met through this helper must name the file, whichever
        // problem it reports.
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        return e.problem();
    }
    return std::nullopt;
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a regular
    // file's 0100600 becomes 0600. A missing file gives 0, which cannot pass for 0600 or 0700.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(StoreFileTest, AFreshStoreIsOwnerOnlyWhateverTheUmask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/korvaline/korvaline.sqlite3"));
    // With a umask of 0 the system removes no permission bits, so owner-only modes can come only
    // from the code that creates the files. The umask belongs to the whole process and is
    // therefore put back at the end.
    const mode_t previous = ::umask(0);
    {
        cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(path);
        cloud::WriteBatch batch = db.batch();
        batch.set(db.doc(QStringLiteral("notes/n")), {{"text", QStringLiteral("hello")}});
        storetest::succeed(batch.commit());
        // Checked while open: the log and the shared-memory file exist only then.
        EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("data"))), 0700u);
        EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("data/korvaline"))), 0700u);
        for (const QString &file : QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
            EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
    }
    ::umask(previous);
}

TEST(StoreFileTest, AMissingFolderIsMadeOnlyWhereThatIsAllowed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("share/korvaline.sqlite3"));
    cloud::StoreFile::Options mounted;
    mounted.mayCreateFolder = false;
    // The refusal has to come first: the second opening, with default options, creates the folder,
    // and after that folderMissing could no longer be provoked.
    EXPECT_EQ(openingProblem(path, mounted), cloud::StoreProblem::folderMissing);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("share"))));
    EXPECT_EQ(openingProblem(path), std::nullopt);
}

// SQLite stops reading its log at the first bad frame and silently opens the state before it.
// That is right for a last write torn by a crash, and wrong when a damaged frame hides commits
// that were acknowledged.
TEST(StoreFileTest, ALogIsJudgedByWhatItWouldHide)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path)> spoil;
        std::optional<cloud::StoreProblem> problem;
        int documents; // readable after opening, when it opens
    };
    // Damaging frame 0 flips the byte at 32 + 0 + 24 + 200 = 256, and the commits in the frames
    // behind it would vanish with it. An emptied main file and a removed one must give the same
    // answer, since in both cases the log is all that is left.
    const QList<Case> cases = {
        {"intact", [](const QString &) {}, std::nullopt, 4},
        {"last frame torn by a crash",
         [](const QString &path) {
             const QString log = path + QStringLiteral("-wal");
             QByteArray bytes = readFile(log);
             // With pages of 4096 bytes a frame has 4120, so 2060 bytes go and the last frame is
             // incomplete. That frame carries the commit mark of the fourth commit, so the whole
             // commit is dropped and three documents remain.
             bytes.chop(logFrameSize(log) / 2);
             writeFile(log, bytes);
         },
         std::nullopt, 3},
        {"damaged early frame", [](const QString &path) { damageLogFrame(path + QStringLiteral("-wal"), 0); },
         cloud::StoreProblem::damagedLog, 0},
        {"log header overwritten",
         [](const QString &path) {
             QByteArray bytes = readFile(path + QStringLiteral("-wal"));
             // Only the first 8 bytes change, where a log keeps its magic number and format
             // version. The length and the frames stay, so there are still commits to lose.
             bytes.replace(0, 8, QByteArray(8, '\0'));
             writeFile(path + QStringLiteral("-wal"), bytes);
         },
         cloud::StoreProblem::damagedLog, 0},
        {"empty main file beside the log", [](const QString &path) { writeFile(path, QByteArray()); },
         cloud::StoreProblem::logWithoutMainFile, 0},
        {"main file gone, log still there", [](const QString &path) { QFile::remove(path); },
         cloud::StoreProblem::logWithoutMainFile, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
        // Four commits of one document each, all still in the log, which is why the intact case
        // expects 4 documents. No -shm file is copied.
        makeStoreWithLog(path);
        c.spoil(path);
        const auto before = snapshot(dir.path());

        EXPECT_EQ(openingProblem(path), c.problem);
        if (c.problem) {
            EXPECT_EQ(snapshot(dir.path()), before) << "refused files must be left as they were";
            continue;
        }
        // Being accepted is not enough: a second opening counts the documents, which shows whether
        // the first one kept the commits it should.
        cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(path);
        EXPECT_EQ(storetest::value(db.collection(QStringLiteral("notes")).get()).size(), c.documents);
    }
}

TEST(StoreFileTest, FilesThatAreNotOurStoreAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path)> make;
        cloud::StoreProblem problem;
    };
    const QList<Case> cases = {
        {"text", [](const QString &path) { writeFile(path, QByteArray(8192, 'z')); }, cloud::StoreProblem::notADatabase},
        {"another program's database", &makeForeignDatabase, cloud::StoreProblem::foreignDatabase},
        {"a database without tables",
         [](const QString &path) {
             sqlite3 *raw = nullptr;
             sqlite3_open(QFile::encodeName(path).constData(), &raw);
             // Setting user_version makes SQLite write a valid header page, so the file is a real
             // database with an empty schema and not a file of zero bytes, which is a different
             // problem.
             sqlite3_exec(raw, "PRAGMA user_version=3; VACUUM;", nullptr, nullptr, nullptr);
             sqlite3_close(raw);
         },
         cloud::StoreProblem::foreignDatabase},
        {"written by a newer version", &makeNewerStore, cloud::StoreProblem::newerLayout},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
        c.make(path);
        // Taken once before both openers run and compared after both, so a write by either the
        // document side or the account side shows up.
        const auto before = snapshot(dir.path());
        EXPECT_EQ(openingProblem(path), c.problem);
        // The accounts' side of the same file refuses it just the same, also without laying out.
        try {
            cloud::AuthStore::open(path);
            ADD_FAILURE() << "the account store adopted it";
        } catch (const cloud::StoreFileException &e) {
            EXPECT_EQ(e.problem(), c.problem);
        }
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// An empty file is what a full disk, a failed copy or a truncation leaves of a store; taken for a
// new one it would show the firm no records at all. Only a file this process has just made
// itself starts empty, and every opener in the process takes that one.
TEST(StoreFileTest, AnEmptyFileIsRefusedByNameUnlessThisProcessJustMadeIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
    // This write happens in the same process too, yet the file must be refused: what counts is
    // that a store opening created it, not which process wrote it.
    writeFile(path, QByteArray());
    const auto before = snapshot(dir.path());

    EXPECT_EQ(openingProblem(path), cloud::StoreProblem::emptyFile);
    try {
        cloud::AuthStore::open(path);
        ADD_FAILURE() << "the account store adopted an empty file";
    } catch (const cloud::StoreFileException &e) {
        EXPECT_EQ(e.problem(), cloud::StoreProblem::emptyFile);
        EXPECT_TRUE(e.message().contains(QStringLiteral("The database file %1 is empty").arg(path))) << e.message().toStdString();
        EXPECT_EQ(e.code(), QStringLiteral("failed-precondition"));
    }
    EXPECT_EQ(snapshot(dir.path()), before) << "an empty file must be left as it was";

    // Made here: opened by the document store and then the account store, as the application
    // opens it, and still there with its layout for the next process.
    const QString fresh = dir.filePath(QStringLiteral("fresh.sqlite3"));
    {
        // The engine stays alive while the account store opens the same path, so the second opener
        // meets a file made moments ago. Both are gone when the block ends, and the opening below
        // then has to find a finished layout.
        cloud::SqliteDocumentEngine documents(fresh);
        EXPECT_NO_THROW(cloud::AuthStore::open(fresh));
    }
    EXPECT_EQ(openingProblem(fresh), std::nullopt);
}

TEST(StoreFileTest, AnotherProcessHoldingTheStoreIsNamedInsteadOfWaitedFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
    makeStore(path);
    // The constructor returns only after the child process has reported its lock, so the opening
    // below cannot run ahead of it. The child keeps the lock until `other` is destroyed.
    LockHolder other(path);
    EXPECT_EQ(openingProblem(path), cloud::StoreProblem::locked);
}

TEST(StoreFileTest, WritesToAStoreDeletedOrReplacedWhileOpenFail)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path)> pullAway;
    };
    const QList<Case> cases = {
        {"deleted",
         [](const QString &path) {
             for (const QString &suffix : QStringList{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                 QFile::remove(path + suffix);
         }},
        {"replaced by another store",
         [](const QString &path) {
             const QString other = path + QStringLiteral(".other");
             makeStore(other, 1);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
        cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(path);
        std::shared_ptr<cloud::AuthStore> accounts = cloud::AuthStore::open(path);
        cloud::WriteBatch first = db.batch();
        first.set(db.doc(QStringLiteral("notes/a")), {{"text", QStringLiteral("kept")}});
        // This commit has to succeed while the file is in place, otherwise the failures below
        // would prove nothing about pulling it away.
        storetest::succeed(first.commit());

        c.pullAway(path);

        cloud::WriteBatch later = db.batch();
        later.set(db.doc(QStringLiteral("notes/b")), {{"text", QStringLiteral("lost")}});
        EXPECT_EQ(storetest::failure(later.commit()), QStringLiteral("failed-precondition"));
        try {
            // No account called "nobody" was created, but the expected error is the one about the
            // file. An exception of another type would pass the handler below and fail the test.
            accounts->setDisabled(QStringLiteral("nobody"), true);
            ADD_FAILURE() << "an account write reported success";
        } catch (const cloud::StoreFileException &e) {
            // A deleted file is reported as `replaced` as well; both cases share this one value.
            EXPECT_EQ(e.problem(), cloud::StoreProblem::replaced);
        }
    }
}

TEST(AtomicFileTest, AFullDiskLeavesTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_EQ(cloud::AtomicFile::write(path, "{\"old\":true}"), QString());
    {
        testsupport::FileSizeLimit disk(1024);
        // 8192 bytes cannot fit under a limit of 1024, whether the target exists or, as on the
        // next line, does not. The 14 bytes written after that do fit, so an earlier failure must
        // not block later writes.
        EXPECT_NE(cloud::AtomicFile::write(path, QByteArray(8192, 'x')), QString());
        EXPECT_NE(cloud::AtomicFile::write(dir.filePath(QStringLiteral("new.json")), QByteArray(8192, 'x')), QString());
        EXPECT_EQ(cloud::AtomicFile::write(path, "{\"small\":true}"), QString()) << "what fits is still written";
    }
    EXPECT_EQ(readFile(path), QByteArray("{\"small\":true}"));
    // Hidden files are listed too, so a temporary file left by a failed write would show up here,
    // as would a partial new.json.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.json")});
}

// Reading every page either happens while the document store opens, or is left to its opener,
// which reads them on a connection of its own beside the store's.
TEST(StoreFileTest, ADamagedPageIsFoundAtOpeningOrByTheOpenersOwnCheck)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
    // Sixty texts of 300 characters make 18000, more than four pages of 4096 bytes; damageLastPage
    // throws if the store has fewer than three pages.
    makeStore(path, 60);
    EXPECT_NO_THROW(cloud::StoreFile::verifyPages(path, QStringLiteral("test")));
    damageLastPage(path);

    // Does for any piece of work what openingProblem does for opening a document store. The return
    // type is spelled out because the two return statements have different types.
    const auto problemOf = [](const std::function<void()> &work) -> std::optional<cloud::StoreProblem> {
        try {
            work();
        } catch (const cloud::StoreFileException &e) {
            return e.problem();
        }
        return std::nullopt;
    };
    EXPECT_EQ(problemOf([&] { cloud::SqliteDocumentEngine engine(path); }), cloud::StoreProblem::damaged);

    cloud::StoreFile::Options leftToOpener;
    leftToOpener.pagesCheckedByOpener = true;
    std::unique_ptr<cloud::SqliteDocumentEngine> opened;
    // The engine is stored outside the lambda so that it stays open during verifyPages below,
    // which must find the damage while the store is in use.
    EXPECT_EQ(problemOf([&] { opened = std::make_unique<cloud::SqliteDocumentEngine>(path, leftToOpener); }), std::nullopt);
    ASSERT_TRUE(opened);
    const auto check = problemOf([&] { cloud::StoreFile::verifyPages(path, QStringLiteral("test")); });
    EXPECT_EQ(check, cloud::StoreProblem::damaged);
}

} // namespace
