// What the offers and orders tab benchmarks share: the firm's store files and signed-in clients,
// who looks at the tab, the process's memory, an event loop run until a list has answered, a
// tab's paged list driven page by page, plain SQLite statements for their anchors, and ours and
// the anchor timed in turn.
#pragma once

#include "bench/support/await_task.h"
#include "cloud/caller_identity.h"
#include "cloud/documents/access_rule_set.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/index_plan.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/documents/value_codec.h"
#include "core/firebase/paged_live_list.h"
#include "features/auth/domain/app_user.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace bench {

// This process's memory, from /proc/self/status, in MiB: resident in all, its anonymous part
// (heap, the store's page cache) and its file-backed part (mapped files: code, fonts, the store's
// mapped database pages, which the system takes back whenever it needs them); and of the heap,
// what SQLite holds (mostly its page caches, bounded by each connection's cache size).
struct ProcessMemory {
    double residentMb = 0;
    double anonymousMb = 0;
    double fileMb = 0;
    double sqliteMb = double(sqlite3_memory_used()) / (1024.0 * 1024.0);

    static ProcessMemory now()
    {
        ProcessMemory memory;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return memory;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const auto kib = [&](const char *key) {
                return line.startsWith(key) ? line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0 : -1.0;
            };
            if (const double v = kib("VmRSS:"); v >= 0)
                memory.residentMb = v;
            if (const double v = kib("RssAnon:"); v >= 0)
                memory.anonymousMb = v;
            if (const double v = kib("RssFile:"); v >= 0)
                memory.fileMb = v;
        }
        return memory;
    }
};

// Runs the event loop until `done` holds; throws past a ceiling only a broken run reaches.
inline void pumpUntil(const std::function<bool()> &done)
{
    QDeadlineTimer ceiling(120'000);
    while (!done()) {
        if (ceiling.hasExpired())
            throw std::runtime_error("the list did not answer");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// A tab's paged list as the repository runs it, driven by the benchmark.
template<class T>
class TabPages {
public:
    // `setup` from the repository's listSetup; its deliver and fail are replaced.
    TabPages(typename core::PagedLiveList<T>::Setup setup, cloud::Query query)
    {
        setup.query = std::move(query);
        setup.deliver = [this](const typename core::PagedLiveList<T>::Delivery &delivery) {
            ++deliveries_;
            list_ = delivery.list;
            atEnd_ = delivery.atEnd;
        };
        setup.fail = [this](const cloud::BackEndException &error) { error_ = error.message(); };
        pages_ = core::PagedLiveList<T>::create(std::move(setup));
    }
    ~TabPages() { pages_->stop(); }

    // The first page, as the tab shows it.
    const QList<T> &first()
    {
        pages_->start();
        wait(0);
        return list_;
    }
    // One page more.
    const QList<T> &next()
    {
        const int before = deliveries_;
        if (!pages_->loadMore())
            throw std::runtime_error("no page follows");
        wait(before);
        return list_;
    }
    const QList<T> &list() const { return list_; }
    bool atEnd() const { return atEnd_; }

private:
    void wait(int before)
    {
        pumpUntil([&] { return deliveries_ > before || !error_.isEmpty(); });
        if (!error_.isEmpty())
            throw std::runtime_error(error_.toStdString());
    }

    std::shared_ptr<core::PagedLiveList<T>> pages_;
    QString error_;
    int deliveries_ = 0;
    QList<T> list_;
    bool atEnd_ = false;
};

inline void check(int rc, sqlite3 *db, int expected = SQLITE_OK)
{
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// One prepared statement of an anchor, reset after each run.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : db_(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QByteArray &text)
    {
        check(sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT), db_);
        return *this;
    }
    Statement &blob(int index, const QByteArray &bytes)
    {
        check(sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT), db_);
        return *this;
    }
    // Steps a statement that answers no row, then resets it.
    void run()
    {
        check(sqlite3_step(stmt_), db_, SQLITE_DONE);
        reset();
    }
    Statement &bind(int index, qint64 value)
    {
        check(sqlite3_bind_int64(stmt_, index, value), db_);
        return *this;
    }
    bool step() { return sqlite3_step(stmt_) == SQLITE_ROW; }
    QByteArray text(int column) const
    {
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt_, column)), sqlite3_column_bytes(stmt_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    void reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Where a benchmark's store of one size lives: under KORVALINE_BENCH_DIR when it is set, kept for
// a later run of the same size (the memory benchmark in a fresh process), else in a temporary
// folder. True when a store built before is there.
inline bool keptFolder(const QString &kind, int size, std::optional<QTemporaryDir> &temporary, QString &folder)
{
    const QString kept = qEnvironmentVariable("KORVALINE_BENCH_DIR");
    if (kept.isEmpty()) {
        temporary.emplace();
        folder = temporary->path();
        return false;
    }
    folder = QDir(kept).filePath(QStringLiteral("%1-%2").arg(kind).arg(size));
    QDir().mkpath(folder);
    return QFile::exists(QDir(folder).filePath(QStringLiteral("built")));
}

inline void markBuilt(const QString &folder)
{
    QFile marker(QDir(folder).filePath(QStringLiteral("built")));
    marker.open(QIODevice::WriteOnly);
}

// The firm's members as the back end keeps them: member 0 its manager.
inline void seedMembers(cloud::DocumentStore &admin, const QString &company, int users, const std::function<QString(int)> &userId)
{
    for (int u = 0; u < users; ++u) {
        const QString uid = userId(u);
        const QString email = uid + QStringLiteral("@") + company + QStringLiteral(".test");
        cloud::MapValue global;
        global[QStringLiteral("companyId")] = company;
        global[QStringLiteral("email")] = email;
        global[QStringLiteral("productId")] = QStringLiteral("modular_tank");
        global[QStringLiteral("isActive")] = true;
        await(admin.doc(QStringLiteral("global_users/") + uid).set(global));
        cloud::MapValue user;
        user[QStringLiteral("id")] = uid;
        user[QStringLiteral("name")] = uid;
        user[QStringLiteral("email")] = email;
        user[QStringLiteral("isManager")] = u == 0;
        await(admin.doc(QStringLiteral("companies/%1/users/").arg(company) + uid).set(user));
    }
}

// Documents `from` to `to` of a collection that already has one, straight into the store's own
// tables with every row the application's index plan gives them (the computed keys and the
// substring index included): committing a million through the API takes most of an hour on this
// machine. The log is written into the database at the end, not into the first timed write.
inline void bulkLoad(const QString &storePath, const QString &collectionPath, int from, int to,
                     const std::function<std::pair<QString, cloud::MapValue>(int)> &document)
{
    const cloud::IndexPlan plan = cloud::IndexPlan::application();
    const cloud::IndexPlan::Collection *entry = plan.find(collectionPath.section(QLatin1Char('/'), -1));
    sqlite3 *raw = nullptr;
    check(sqlite3_open(storePath.toUtf8().constData(), &raw), raw);
    sqlite3_busy_timeout(raw, 60000);
    check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw);
    {
        Statement collection(raw, "SELECT id FROM collections WHERE path = ?1");
        collection.bind(1, collectionPath.toUtf8());
        if (!collection.step())
            throw std::runtime_error("the collection has no document yet");
        const qint64 coll = collection.integer(0);
        Statement doc(raw, "INSERT INTO documents(coll, doc_id, fields, create_time, update_time, version, created_by)"
                           " VALUES (?1, ?2, ?3, ?4, ?4, 1, '')");
        Statement keys(raw, "INSERT INTO doc_keys(doc, keys) VALUES (?1, ?2)");
        Statement text(raw, "INSERT INTO doc_text(rowid, coll, body) VALUES (?1, ?2, ?3)");
        Statement row(raw, "INSERT OR IGNORE INTO field_index(coll, field, kind, value, doc) VALUES (?1, ?2, ?3, ?4, ?5)");
        struct Pending {
            QByteArray field;
            int kind;
            QByteArray key;
            qint64 doc;
            bool operator<(const Pending &o) const { return std::tie(field, kind, key, doc) < std::tie(o.field, o.kind, o.key, o.doc); }
        };
        constexpr qint64 kCreated = 1'700'000'000'000'000LL;
        constexpr int kChunk = 100000;
        for (int start = from; start < to; start += kChunk) {
            std::vector<Pending> pending;
            for (int i = start; i < std::min(to, start + kChunk); ++i) {
                const auto [id, fields] = document(i);
                doc.bind(1, coll).bind(2, id.toUtf8()).blob(3, cloud::ValueCodec::encodeFields(fields)).bind(4, kCreated).run();
                const qint64 rowId = sqlite3_last_insert_rowid(raw);
                keys.bind(1, rowId).blob(2, cloud::SqliteDocumentEngine::packIndexRows(fields, entry)).run();
                if (const std::optional<QString> body = cloud::SqliteDocumentEngine::textBody(fields, entry))
                    text.bind(1, rowId).bind(2, coll).bind(3, body->toUtf8()).run();
                for (const cloud::SqliteDocumentEngine::IndexRow &r : cloud::SqliteDocumentEngine::indexRows(fields, entry))
                    pending.push_back({r.field.toUtf8(), r.kind, r.key, rowId});
            }
            std::sort(pending.begin(), pending.end());
            for (const Pending &p : pending)
                row.bind(1, coll).bind(2, p.field).bind(3, qint64(p.kind)).blob(4, p.key).bind(5, p.doc).run();
        }
    }
    check(sqlite3_exec(raw, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), raw);
    sqlite3_close(raw);
}

inline void checkpoint(const QString &storePath)
{
    sqlite3 *raw = nullptr;
    check(sqlite3_open(storePath.toUtf8().constData(), &raw), raw);
    check(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), raw);
    sqlite3_close(raw);
}

// Ours and the anchor in turn, each iteration, so both meet the same load; the time reported is
// ours, `vs_anchor` ours over the anchor's.
struct Pairs {
    QElapsedTimer timer;
    qint64 ours = 0;
    qint64 theirs = 0;
    qint64 count = 0;

    template<class Ours, class Anchor>
    double run(Ours &&ours, Anchor &&anchor)
    {
        timer.start();
        ours();
        const qint64 own = timer.nsecsElapsed();
        timer.start();
        anchor();
        theirs += timer.nsecsElapsed();
        this->ours += own;
        ++count;
        return double(own) / 1e9;
    }
};

// A member of the firm "c1" signed in to the store.
class FixedCaller : public cloud::IdentitySource {
public:
    explicit FixedCaller(QString uid) : uid_(std::move(uid)) {}
    std::optional<cloud::CallerIdentity> currentCaller() const override
    {
        return cloud::CallerIdentity{uid_, uid_ + QStringLiteral("@c1.test"), true, 0};
    }

private:
    QString uid_;
};

// Who looks at the tab: a manager sees every record, a member its own and granted ones.
struct Viewer {
    QString uid;
    bool member = false;

    features::auth::AppUser user() const
    {
        cloud::MapValue data;
        data[QStringLiteral("id")] = uid;
        data[QStringLiteral("name")] = uid;
        data[QStringLiteral("email")] = QString(uid + QStringLiteral("@c1.test"));
        data[QStringLiteral("isManager")] = !member;
        return features::auth::AppUser::fromFirestore(data);
    }
    std::optional<QString> memberId() const { return member ? std::optional<QString>(uid) : std::nullopt; }
};

// The memory counters of a tab shown between `before` and `after`.
inline void reportMemory(benchmark::State &state, const ProcessMemory &before, const ProcessMemory &after, const char *records, int size)
{
    state.counters[records] = size;
    state.counters["rss_mb"] = after.residentMb;
    state.counters["anon_mb"] = after.anonymousMb;
    state.counters["file_mb"] = after.fileMb;
    state.counters["sqlite_mb"] = after.sqliteMb;
    state.counters["tab_rss_mb"] = after.residentMb - before.residentMb;
    state.counters["tab_anon_mb"] = after.anonymousMb - before.anonymousMb;
    state.counters["tab_anon_without_sqlite_mb"] = (after.anonymousMb - after.sqliteMb) - (before.anonymousMb - before.sqliteMb);
}

// The counters of a benchmark timed in pairs: the firm's size, the anchor's time per run and ours
// over the anchor's.
inline void reportPairs(benchmark::State &state, const Pairs &pairs, const char *records, int size)
{
    state.counters[records] = size;
    state.counters["anchor_us"] = double(pairs.theirs) / 1000.0 / double(std::max<qint64>(pairs.count, 1));
    state.counters["vs_anchor"] = double(pairs.ours) / double(std::max<qint64>(pairs.theirs, 1));
}

template<class T>
QStringList idsOf(const QList<T> &records)
{
    QStringList ids;
    for (const T &r : records)
        ids.append(r.id);
    return ids;
}

// False, the benchmark skipped, unless ours and the anchor's list the same `expected` records in
// the same order.
template<class T>
bool sameAs(benchmark::State &state, const QList<T> &ours, const QList<T> &theirs, qsizetype expected)
{
    if (ours.size() != expected || idsOf(ours) != idsOf(theirs)) {
        std::fprintf(stderr, "%s: ours lists %lld (%s ...), the anchor %lld (%s ...), %lld expected\n", "check",
                     qlonglong(ours.size()), qPrintable(idsOf(ours).mid(0, 3).join(QLatin1Char(' '))), qlonglong(theirs.size()),
                     qPrintable(idsOf(theirs).mid(0, 3).join(QLatin1Char(' '))), qlonglong(expected));
        state.SkipWithError("the anchor's list is not ours");
        return false;
    }
    return true;
}

// Our list and the anchor's, checked alike (`expected` long, or as long as the anchor's when
// negative), then timed in turn.
template<class T>
void listsInTurn(benchmark::State &state, const std::function<QList<T>()> &ours, const std::function<QList<T>()> &anchor,
                 qsizetype expected, const char *records, int size)
{
    const QList<T> theirs = anchor();
    if (!sameAs(state, ours(), theirs, expected < 0 ? theirs.size() : expected))
        return;
    Pairs pairs;
    for (auto _ : state) {
        QList<T> a;
        QList<T> b;
        state.SetIterationTime(pairs.run([&] { a = ours(); }, [&] { b = anchor(); }));
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    reportPairs(state, pairs, records, size);
}

// A search that one record matches (the folded needle "akgül"), ours beside the anchor's trigram
// match in the FTS5 table `<kind>_text` of the plain table `<kind>s`, whose rows `decode` reads;
// a member's match must be its own or granted to it.
template<class T>
void searchOneInTurn(benchmark::State &state, sqlite3 *anchorDb, const QString &kind, const Viewer &viewer,
                     const std::function<QList<T>(Statement &)> &decode, const std::function<QList<T>()> &ours, const char *records, int size)
{
    QString sql = QStringLiteral("SELECT o.body FROM %1_text t CROSS JOIN %1s o ON o.rowid = t.rowid WHERE t.%1_text MATCH ?1").arg(kind);
    if (viewer.member)
        sql += QStringLiteral(" AND (o.creator = ?2 OR EXISTS (SELECT 1 FROM grants g WHERE g.%1_id = o.id AND g.user = ?2))").arg(kind);
    sql += QStringLiteral(" ORDER BY o.list_key DESC LIMIT 50");
    Statement anchor(anchorDb, sql.toUtf8().constData());
    const std::function<QList<T>()> anchorSearch = [&] {
        anchor.bind(1, QByteArray("\"akgül\""));
        if (viewer.member)
            anchor.bind(2, viewer.uid.toUtf8());
        return decode(anchor);
    };
    if (anchorSearch().size() != 1) {
        state.SkipWithError("the anchor finds no one record");
        return;
    }
    listsInTurn<T>(state, ours, anchorSearch, 1, records, size);
}

// The count badge: the back end's count of `counted` beside the anchor's count statement, whose
// first parameter is the member when one looks.
inline void countsInTurn(benchmark::State &state, const cloud::Query &counted, Statement &anchor,
                         const std::optional<QString> &member, const char *records, int size)
{
    const auto anchorCount = [&] {
        if (member)
            anchor.bind(1, member->toUtf8());
        anchor.step();
        const qint64 n = anchor.integer(0);
        anchor.reset();
        return n;
    };
    if (await(counted.count()) != anchorCount()) {
        state.SkipWithError("the anchor's count is not ours");
        return;
    }
    Pairs pairs;
    for (auto _ : state) {
        qint64 ours = 0;
        qint64 theirs = 0;
        state.SetIterationTime(pairs.run([&] { ours = await(counted.count()); }, [&] { theirs = anchorCount(); }));
        benchmark::DoNotOptimize(ours);
        benchmark::DoNotOptimize(theirs);
    }
    reportPairs(state, pairs, records, size);
}

// A firm's store and its plain anchor, made once per size (`make` builds both) or opened again
// from KORVALINE_BENCH_DIR, and the store's clients, one per signed-in member with the access
// rules `rules`. (The application's rules come from tests/support/registered_back_end.h, which
// registers the index plan as the program starts: included after the features' headers, whose
// key names the plan reads.)
struct FirmFiles {
    FirmFiles(const QString &kind, int size, const QString &storeFile, std::shared_ptr<const cloud::AccessRuleSet> rules_,
              const std::function<void(const QString &, const QString &)> &make)
        : rules(std::move(rules_))
    {
        const bool built = keptFolder(kind, size, temporary, folder);
        path = QDir(folder).filePath(storeFile);
        const QString anchorPath = QDir(folder).filePath(QStringLiteral("anchor.db"));
        if (!built) {
            QFile::remove(path);
            QFile::remove(anchorPath);
            make(path, anchorPath);
            markBuilt(folder);
        }
        check(sqlite3_open(QFile::encodeName(anchorPath).constData(), &anchor), anchor);
    }
    ~FirmFiles() { sqlite3_close(anchor); }
    FirmFiles(const FirmFiles &) = delete;
    FirmFiles &operator=(const FirmFiles &) = delete;

    cloud::DocumentStore as(const QString &uid)
    {
        auto it = clients.find(uid);
        if (it == clients.end()) {
            it = clients
                     .emplace(uid, cloud::DocumentStore(path, std::make_shared<FixedCaller>(uid), {}, nullptr, rules))
                     .first;
        }
        return it->second;
    }

    std::shared_ptr<const cloud::AccessRuleSet> rules;
    std::optional<QTemporaryDir> temporary;
    QString folder;
    QString path;
    sqlite3 *anchor = nullptr;
    std::map<QString, cloud::DocumentStore> clients;
};

} // namespace bench
