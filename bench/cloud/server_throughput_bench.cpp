// korvaline-server under load from many clients at once, beside PostgreSQL on the same machine
// and disk, in one run (no benchmark loop: one report on standard output):
//   1. writes: single-document commits from 8 and 64 clients, each on its own connection, each
//      sending its next commit once the last is acknowledged, to the server on its default SQLite
//      storage and to a second one on PostgreSQL storage; the anchor is single-row INSERTs in
//      autocommit from as many PostgreSQL connections, the same way, in three rounds with ours
//      and the anchor's in turn; the ratio is the rounds' median. Each client's last
//      acknowledged document must read back, and the anchor's rows must all be there;
//   2. pages of 50: 64 clients each asking for the newest 50 of 10,000 offers by date, back to
//      back, in three rounds (the first on connections that have read nothing yet), on SQLite
//      storage and on PostgreSQL storage; the anchor is ORDER BY date DESC LIMIT 50 on an indexed
//      table of the same rows, in turn. The two must return the same ids in the same order
//      before anything is timed;
//   3. listeners: 200 clients each listening to one collection while one writer commits at 20
//      writes a second: from the start of a commit until each listener holds it;
//   4. sign-ins: 50 clients sign in with e-mail and password at once while 8 other connections
//      keep reading; the others' latency before and during;
//   5. real offers: 8 and 64 clients each make offers as the application does (the "createOffer"
//      function: the offer and its number's claim in one transaction, the offers' index rows, the
//      report rollups' triggers), at 1,000 and at 100,000 offers of the firm, five rounds each, on
//      both storages; the anchors, in turn, are a PostgreSQL upsert of the same offer into a
//      table with the same indexes, and the same with the firm's two rollup rows counted in the
//      same transaction. Then a burst of 30,000 offers from 64 clients, and how long the server
//      takes after its last answer until the rollups are current (the firm's week and month
//      rollups read at least as late as that answer, no rollup run or mark left) and until it
//      is idle.
//   6. memory: the server's resident memory idle, then 12 clients each committing one request
//      of nearly 16 MiB (the largest the server takes) at once, then after 30 s of idleness; the
//      anchor is the idle server itself (target: within 1.5 times).
// PostgreSQL runs with its own default durability (every commit flushed), as our store flushes
// every commit. The clients are lean: the wire protocol by hand over QWebSocket, spread over a few
// threads with an event loop each, so the client side is not what is measured; the report gives
// the CPU the bench process and the server used in each part.
//
// Members sign in with operator tokens (no password hashing in the set-up); only the 50 accounts
// of part 4 have passwords, hashed at the production cost, which is what the server verifies.
//
//   cmake --build build --target server_throughput_bench && build/bench/server_throughput_bench
//   build/bench/server_throughput_bench [sqlite-only | postgres-only] [writes] [pages] [listeners] [signins] [offers] [memory]
//     runs only the parts named (all by default); sqlite-only leaves out the PostgreSQL storage,
//     postgres-only leaves out the SQLite storage's side of the offers.
//   KORVALINE_BENCH_SECONDS (timed seconds per measurement, default 4),
//   KORVALINE_BENCH_CLIENT_THREADS (threads driving the connections of each server, default 8),
//   KORVALINE_BENCH_SERVER (the korvaline-server to drive, default this build's: two builds in turn),
//   KORVALINE_BENCH_OFFER_SCALES (the firm's offers before the rounds of part 5, default 1000,100000),
//   KORVALINE_BENCH_ROUNDS (rounds of part 5 at each scale, default 5),
//   KORVALINE_BENCH_BURST (offers of part 5's burst, default 30000).
#include "tests/support/korvaline_server_process.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/registered_back_end.h"

#include "cloud/accounts/account_store.h"
#include "cloud/accounts/auth_operator.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/accounts/password_hasher.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/mutation.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/documents/timestamp.h"
#include "cloud/postgres/postgres_account_store.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"
#include "cloud/storage_factory.h"
#include "core/models/organization_settings.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/domain/calculator_settings.h"
#include "features/offers/domain/offer.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslError>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace wire = cloud::wire;
using cloud::MapValue;

const QString kCompany = QStringLiteral("c1");
const QString kOffers = QStringLiteral("companies/c1/modular_tank/root/offers");
// Written by the members of part 1: a collection managers may write with fields of the bench's
// choosing, under the firm's product (tests/support/scratch_area.h, on the server built with it).
const QString kWritten = QStringLiteral("companies/c1/modular_tank/root/scratch");
// Written and listened to in part 3: the same rule, under a product of its own so the listeners'
// collection starts empty.
const QString kListened = QStringLiteral("companies/c1/bench_live/root/scratch");
constexpr int kOfferCount = 10000;
// The firm of part 5, whose offers grow from one scale to the next.
const QString kOfferFirm = QStringLiteral("c2");
const QString kFirmOffers = QStringLiteral("companies/c2/modular_tank/root/offers");
constexpr int kPage = 50;
constexpr int kPageClients = 64;
constexpr int kPageRounds = 3;
constexpr int kMostWriters = 64;
// Rounds of the writes part; odd, so the median is one of them.
constexpr int kWriteRounds = 3;
constexpr int kListeners = 200;
constexpr int kListenedWrites = 200;
constexpr int kListenedWritesPerSecond = 20;
constexpr int kSignIns = 50;
constexpr int kReadersDuringSignIns = 8;
constexpr int kLargeRequests = 12;
// Documents of a large request: each just under the size a document may have, together just
// under the largest request the server takes.
constexpr int kLargeRequestDocuments = 12;
constexpr int kLargeDocumentChars = 1000 * 1000;
constexpr int kIdleSecondsAfterLargeRequests = 30;
const QString kPassword = QStringLiteral("bench-password-42");

qint64 nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Runs the main thread's events (the server's output is read there) for `ms`, asleep between
// them: a busy main thread would count as the clients' CPU.
void spin(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(std::max<qint64>(ms, 0)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits for `condition`, looking every 2 ms; false when `timeoutMs` passed first.
bool waitFor(const std::function<bool()> &condition, qint64 timeoutMs)
{
    const qint64 until = nowNs() + timeoutMs * 1'000'000;
    while (!condition()) {
        if (nowNs() > until)
            return false;
        spin(2);
    }
    return true;
}

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// CPU seconds of this process (the clients, and the anchor's libpq connections) and of the server.
double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The fields of /proc/<pid>/stat after the command's closing parenthesis (state, parent, ...,
// utime and stime at 11 and 12), none when it cannot be read.
QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

double cpuSecondsOf(const QList<QByteArray> &fields)
{
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double processCpuSeconds(qint64 pid)
{
    return cpuSecondsOf(statFields(pid));
}

// The parent of `pid` by /proc, 0 when it cannot be read.
qint64 parentOf(qint64 pid)
{
    return statFields(pid).value(1).toLongLong();
}

// PostgreSQL's postmaster: its backends serve both the anchors' connections and the PostgreSQL
// storage's, so what they use in a measurement is the database's side of whichever ran in it.
qint64 postmasterPid = 0;

// What PostgreSQL's processes used, by whom they served. A backend (an autovacuum worker too)
// names its database in its process title: the storage's database is "storage_...", the
// anchors' "throughput_..."; the rest is the cluster's own (WAL writer, checkpointer...).
struct PostgresCpu {
    double storage = 0;
    double anchors = 0;
    double cluster = 0;
};

struct PostgresProcess {
    double seconds = 0;
    double PostgresCpu::*side = &PostgresCpu::cluster;
};

std::map<qint64, PostgresProcess> postgresProcesses()
{
    std::map<qint64, PostgresProcess> processes;
    if (postmasterPid <= 0)
        return processes;
    processes[postmasterPid].seconds = processCpuSeconds(postmasterPid);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.value(1).toLongLong() != postmasterPid)
            continue;
        PostgresProcess &process = processes[pid];
        process.seconds = cpuSecondsOf(fields);
        QFile title(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray text = title.open(QIODevice::ReadOnly) ? title.readAll() : QByteArray();
        if (text.contains(" storage_"))
            process.side = &PostgresCpu::storage;
        else if (text.contains(" throughput_"))
            process.side = &PostgresCpu::anchors;
    }
    return processes;
}

// What PostgreSQL's processes used since `before`: a process started since counts whole, one
// that ended since takes what it used meanwhile with it (the measured connections stay open).
PostgresCpu postgresCpuSince(const std::map<qint64, PostgresProcess> &before)
{
    PostgresCpu used;
    for (const auto &[pid, process] : postgresProcesses()) {
        const auto earlier = before.find(pid);
        used.*process.side += earlier == before.end() ? process.seconds : std::max(0.0, process.seconds - earlier->second.seconds);
    }
    return used;
}

// A figure of /proc/<pid>/status in MB ("VmRSS", "VmHWM"), 0 when it cannot be read.
double statusMegabytes(qint64 pid, const char *field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// What the bench process, the server and PostgreSQL's processes used over a measurement.
struct CpuUse {
    double wall = 0;
    double own = 0;
    double server = 0;
    PostgresCpu postgres;

    QString text() const
    {
        QString text = QStringLiteral("CPU over %1 s: bench process (clients) %2 cores, server %3 cores")
                           .arg(wall, 0, 'f', 1)
                           .arg(own / wall, 0, 'f', 2)
                           .arg(server / wall, 0, 'f', 2);
        if (postmasterPid > 0) {
            text += QStringLiteral("; PostgreSQL: the storage's connections %1 cores, the anchors' %2, its own processes %3")
                        .arg(postgres.storage / wall, 0, 'f', 2)
                        .arg(postgres.anchors / wall, 0, 'f', 2)
                        .arg(postgres.cluster / wall, 0, 'f', 2);
        }
        return text;
    }
};

// The CPU used from a mark on; every figure of a measurement comes from one reading. PostgreSQL's
// processes are read by listing /proc, which takes a while on a busy machine while everything
// runs on: their figure is taken over the time between the middles of its two listings and
// scaled to the measurement's wall time.
struct CpuMark {
    qint64 pid = 0;
    qint64 postgresNs = 0;
    std::map<qint64, PostgresProcess> postgres;
    double own = 0;
    double server = 0;
    qint64 wallNs = 0;

    explicit CpuMark(qint64 serverPid)
        : pid(serverPid)
        , postgresNs(nowNs())
        , postgres(postgresProcesses())
        , own(ownCpuSeconds())
        , server(processCpuSeconds(serverPid))
        , wallNs(nowNs())
    {
        postgresNs += (wallNs - postgresNs) / 2;
    }
    CpuUse used() const
    {
        CpuUse use;
        const qint64 endNs = nowNs();
        use.wall = double(endNs - wallNs) / 1e9;
        use.own = ownCpuSeconds() - own;
        use.server = processCpuSeconds(pid) - server;
        use.postgres = postgresCpuSince(postgres);
        const qint64 listedNs = endNs + (nowNs() - endNs) / 2;
        const double scale = use.wall / std::max(double(listedNs - postgresNs) / 1e9, 1e-3);
        use.postgres.storage *= scale;
        use.postgres.anchors *= scale;
        use.postgres.cluster *= scale;
        return use;
    }
    QString since() const { return used().text(); }
};

// Microseconds of CPU per thing done: `cores` used while `perSecond` were done. (The CPU's own
// span is not quite the counted one: a mark on a busy machine takes a while.)
double microsecondsEach(double cores, double perSecond)
{
    return cores * 1e6 / std::max(perSecond, 1e-9);
}

// ", PostgreSQL N us" each, when PostgreSQL's processes are measured.
QString postgresPer(double cores, double perSecond)
{
    if (postmasterPid <= 0)
        return {};
    return QStringLiteral(", PostgreSQL %1 us").arg(microsecondsEach(cores, perSecond), 0, 'f', 0);
}

struct Sample {
    qint64 endNs;
    qint64 latencyNs;
};

struct Figures {
    qint64 count = 0;
    double perSecond = 0;
    double p50Ms = 0;
    double p95Ms = 0;
    double p99Ms = 0;
};

double percentileMs(const std::vector<qint64> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    return double(sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))]) / 1e6;
}

// What the clients finished within [from, to): how many a second and their latencies.
Figures summarize(const std::vector<const std::vector<Sample> *> &lanes, qint64 from, qint64 to)
{
    std::vector<qint64> latencies;
    for (const std::vector<Sample> *samples : lanes) {
        for (const Sample &s : *samples) {
            if (s.endNs >= from && s.endNs < to)
                latencies.push_back(s.latencyNs);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    Figures f;
    f.count = qint64(latencies.size());
    f.perSecond = double(latencies.size()) / (double(to - from) / 1e9);
    f.p50Ms = percentileMs(latencies, 0.50);
    f.p95Ms = percentileMs(latencies, 0.95);
    f.p99Ms = percentileMs(latencies, 0.99);
    return f;
}

QString describe(const Figures &f, const char *unit)
{
    return QStringLiteral("%1 %2/s (p50 %3 ms, p99 %4 ms)").arg(f.perSecond, 0, 'f', 0).arg(QString::fromLatin1(unit)).arg(f.p50Ms, 0, 'f', 2).arg(f.p99Ms, 0, 'f', 2);
}

// One client connection speaking the protocol by hand. It lives on one of the driving threads;
// every call but the constructor runs there.
class Lane : public QObject {
public:
    using Reply = std::function<void(const QString &text, bool ok)>;

    Lane(int port, QString fingerprint)
        : port_(port)
        , fingerprint_(std::move(fingerprint))
        , socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
    {
    }

    void open()
    {
        connect(socket_, &QWebSocket::sslErrors, this, [this](const QList<QSslError> &) {
            const QByteArray digest = socket_->sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256);
            if (QString::fromLatin1(digest.toHex(':')).toUpper() == fingerprint_)
                socket_->ignoreSslErrors();
        });
        connect(socket_, &QWebSocket::connected, this, [this] { state_ = kOpen; });
        connect(socket_, &QWebSocket::disconnected, this, [this] { closed(); });
        // A refused or failed connection never says "disconnected".
        connect(socket_, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState && state_ != kClosed)
                closed();
        });
        connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString &text) { received(text); });
        socket_->open(QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port_)));
    }

    bool settled() const { return state_ != kOpening; }
    bool isOpen() const { return state_ == kOpen; }

    // Sends a request; `done` gets its reply (an empty text with ok false when the connection
    // closed first).
    void request(QJsonObject fields, Reply done)
    {
        const int id = nextId_++;
        fields.insert(QStringLiteral("id"), id);
        send(id, QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)), std::move(done));
    }
    // The same with a ready text in which "%1" is the request's id.
    void requestText(const QString &withId, Reply done)
    {
        const int id = nextId_++;
        send(id, withId.arg(id), std::move(done));
    }

    // Every frame without a request id (listener pushes).
    std::function<void(const QString &)> onPush;

    // The connection's sign-in: hello, then the operator's token.
    void signIn(const QString &token, std::atomic<int> *signedIn, std::atomic<int> *failed)
    {
        request({{QStringLiteral("op"), QString::fromLatin1(wire::kOpHello)}, {QStringLiteral("version"), wire::kProtocolVersion}}, [](const QString &, bool) {});
        request({{QStringLiteral("op"), QString::fromLatin1(wire::kOpAuthSignInWithCustomToken)}, {QStringLiteral("token"), token}},
                [signedIn, failed](const QString &text, bool ok) {
                    if (ok)
                        ++*signedIn;
                    else {
                        if (failed->fetch_add(1) == 0)
                            say(QStringLiteral("a sign-in failed: ") + text.left(300));
                    }
                });
    }

private:
    enum State { kOpening, kOpen, kClosed };

    void send(int id, const QString &text, Reply done)
    {
        if (state_ != kOpen) {
            done(QString(), false);
            return;
        }
        pending_.insert(id, std::move(done));
        socket_->sendTextMessage(text);
    }

    // The readers' replies (gets, queries) come as {"id":n,"ok":true,... with the envelope first,
    // so a page is never parsed here; every other frame is small.
    void received(const QString &text)
    {
        static const QLatin1String envelope("{\"id\":");
        if (text.startsWith(envelope)) {
            qsizetype end = envelope.size();
            while (end < text.size() && text.at(end).isDigit())
                ++end;
            // Other replies may start with their id too (their keys sorted), and carry "ok" later.
            if (QStringView(text).mid(end).startsWith(QLatin1String(",\"ok\":true"))) {
                answer(QStringView(text).mid(envelope.size(), end - envelope.size()).toInt(), text, true);
                return;
            }
        }
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        const QJsonValue id = message.value(QStringLiteral("id"));
        if (id.isDouble()) {
            answer(id.toInt(), text, message.value(QStringLiteral("ok")).toBool());
            return;
        }
        if (onPush)
            onPush(text);
    }

    void answer(int id, const QString &text, bool ok)
    {
        Reply done = pending_.take(id);
        if (done)
            done(text, ok);
    }

    void closed()
    {
        state_ = kClosed;
        const QHash<int, Reply> pending = std::exchange(pending_, {});
        for (const Reply &done : pending)
            done(QString(), false);
    }

    int port_;
    QString fingerprint_;
    QWebSocket *socket_;
    std::atomic<State> state_{kOpening};
    int nextId_ = 1;
    QHash<int, Reply> pending_;
};

// The threads that drive the connections, each with its own event loop.
class Crew {
public:
    Crew(int threads, int port, QString fingerprint)
        : port_(port)
        , fingerprint_(std::move(fingerprint))
    {
        for (int i = 0; i < threads; ++i) {
            threads_.push_back(std::make_unique<QThread>());
            threads_.back()->start();
        }
    }
    ~Crew()
    {
        for (Lane *lane : lanes_)
            QMetaObject::invokeMethod(lane, [lane] { delete lane; }, Qt::BlockingQueuedConnection);
        for (const auto &thread : threads_) {
            thread->quit();
            thread->wait();
        }
    }

    // `count` new connections, spread over the threads; waits until each is open or refused.
    std::vector<Lane *> open(int count)
    {
        std::vector<Lane *> made;
        for (int i = 0; i < count; ++i) {
            auto *lane = new Lane(port_, fingerprint_);
            lane->moveToThread(threads_[lanes_.size() % threads_.size()].get());
            lanes_.push_back(lane);
            made.push_back(lane);
            QMetaObject::invokeMethod(lane, [lane] { lane->open(); });
        }
        waitFor([&] { return std::all_of(made.begin(), made.end(), [](Lane *l) { return l->settled(); }); }, 120000);
        return made;
    }

private:
    int port_;
    QString fingerprint_;
    std::vector<std::unique_ptr<QThread>> threads_;
    std::vector<Lane *> lanes_;
};

template<class F>
void on(Lane *lane, F &&work)
{
    QMetaObject::invokeMethod(lane, std::forward<F>(work));
}

// One client sending its next request as soon as the last is answered, until `stop`.
struct LaneLoop {
    std::vector<Sample> samples;
    int failures = 0;
    QString firstFailure;
    std::atomic<bool> finished{false};
    std::function<void()> step;
    qint64 next = 0;
};

using RequestMaker = std::function<QString(int client, qint64 k)>;

std::vector<std::unique_ptr<LaneLoop>> startLoops(const std::vector<Lane *> &lanes, const RequestMaker &make, const std::atomic<bool> &stop)
{
    std::vector<std::unique_ptr<LaneLoop>> loops;
    for (size_t i = 0; i < lanes.size(); ++i) {
        loops.push_back(std::make_unique<LaneLoop>());
        LaneLoop *loop = loops.back().get();
        Lane *lane = lanes[i];
        const int client = int(i);
        on(lane, [lane, loop, client, make, &stop] {
            loop->step = [lane, loop, client, make, &stop] {
                if (stop.load(std::memory_order_relaxed) || !lane->isOpen()) {
                    loop->finished = true;
                    return;
                }
                const qint64 started = nowNs();
                lane->requestText(make(client, loop->next++), [loop, started](const QString &text, bool ok) {
                    const qint64 ended = nowNs();
                    loop->samples.push_back({ended, ended - started});
                    if (!ok && loop->failures++ == 0)
                        loop->firstFailure = text.left(300);
                    loop->step();
                });
            };
            loop->step();
        });
    }
    return loops;
}

// Stops the loops and waits until each has its last answer; the failures, or an empty text.
QString stopLoops(std::vector<std::unique_ptr<LaneLoop>> &loops, std::atomic<bool> &stop)
{
    stop = true;
    waitFor([&] { return std::all_of(loops.begin(), loops.end(), [](const auto &l) { return l->finished.load(); }); }, 120000);
    int failures = 0;
    QString first;
    for (const auto &loop : loops) {
        if (!loop->finished)
            return QStringLiteral("a client never had its last answer");
        failures += loop->failures;
        if (first.isEmpty())
            first = loop->firstFailure;
    }
    return failures == 0 ? QString() : QStringLiteral("%1 requests failed, the first: %2").arg(failures).arg(first);
}

std::vector<const std::vector<Sample> *> samplesOf(const std::vector<std::unique_ptr<LaneLoop>> &loops)
{
    std::vector<const std::vector<Sample> *> all;
    for (const auto &loop : loops)
        all.push_back(&loop->samples);
    return all;
}

// --- PostgreSQL, driven with libpq as any application would ---

class Pg {
public:
    explicit Pg(const QString &url)
        : conn_(PQconnectdb(url.toUtf8().constData()))
    {
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    }
    ~Pg() { PQfinish(conn_); }
    Pg(const Pg &) = delete;
    Pg &operator=(const Pg &) = delete;

    void exec(const char *sql)
    {
        PGresult *result = PQexec(conn_, sql);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        if (!ok)
            throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    }
    QString value(const char *sql)
    {
        PGresult *result = PQexec(conn_, sql);
        const QString text = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
        PQclear(result);
        return text;
    }
    // A statement with text parameters; its rows' first column, or nullopt on a failure.
    std::optional<QStringList> run(const char *sql, const std::vector<QByteArray> &params)
    {
        std::vector<const char *> values;
        for (const QByteArray &p : params)
            values.push_back(p.constData());
        PGresult *result = PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        std::optional<QStringList> rows;
        if (PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK) {
            rows.emplace();
            for (int r = 0; r < PQntuples(result); ++r)
                rows->append(QString::fromUtf8(PQgetvalue(result, r, 0)));
        }
        PQclear(result);
        return rows;
    }

private:
    PGconn *conn_;
};

// `clients` PostgreSQL connections, each on its own thread running `statement` back to back for
// `warmMs` + `seconds`; what finished within the timed part.
struct PgOutcome {
    Figures figures;
    QString failure;
    QString cpu;
    qint64 statements = 0; // every one that ran, the warm-up's and the last ones' included
};

PgOutcome pgClosedLoop(qint64 serverPid, const QString &url, int clients, int warmMs, int seconds,
                       const std::function<bool(Pg &, int client, qint64 k)> &statement)
{
    std::vector<std::unique_ptr<Pg>> connections;
    for (int i = 0; i < clients; ++i)
        connections.push_back(std::make_unique<Pg>(url));
    std::vector<std::vector<Sample>> samples(static_cast<size_t>(clients));
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            for (qint64 k = 0; !stop.load(std::memory_order_relaxed); ++k) {
                const qint64 started = nowNs();
                if (!statement(*connections[size_t(i)], i, k))
                    ++failures;
                const qint64 ended = nowNs();
                samples[size_t(i)].push_back({ended, ended - started});
            }
        });
    }
    const qint64 from = nowNs() + qint64(warmMs) * 1'000'000;
    const qint64 to = from + qint64(seconds) * 1'000'000'000;
    std::this_thread::sleep_for(std::chrono::nanoseconds(from - nowNs()));
    const CpuMark mark(serverPid);
    std::this_thread::sleep_for(std::chrono::nanoseconds(to - nowNs()));
    const CpuUse use = mark.used();
    QString cpu = use.text().replace(QStringLiteral("server"), QStringLiteral("korvaline-server (idle)"));
    const double clientCores = use.own / use.wall;
    const double postgresCores = use.postgres.anchors / use.wall;
    stop = true;
    for (std::thread &t : threads)
        t.join();
    std::vector<const std::vector<Sample> *> all;
    for (const auto &s : samples)
        all.push_back(&s);
    PgOutcome outcome{summarize(all, from, to), {}, cpu};
    for (const auto &s : samples)
        outcome.statements += qint64(s.size());
    outcome.cpu += QStringLiteral("; clients %1 us of CPU per statement").arg(microsecondsEach(clientCores, outcome.figures.perSecond), 0, 'f', 0)
        + postgresPer(postgresCores, outcome.figures.perSecond);
    if (failures > 0)
        outcome.failure = QStringLiteral("%1 statements failed").arg(failures.load());
    return outcome;
}

// --- The data ---

cloud::Mutation setDocument(const QString &path, MapValue data)
{
    cloud::Mutation mutation;
    mutation.kind = cloud::Mutation::Kind::Set;
    mutation.path = cloud::ResourcePath::document(path);
    mutation.data = std::move(data);
    return mutation;
}

// Offers as the offers list holds them: dates a minute apart, ids not in date order.
features::offers::Offer offer(int i)
{
    features::offers::Offer o;
    o.id = QStringLiteral("offer-%1").arg((qint64(i) * 7919) % kOfferCount, 5, 10, QLatin1Char('0'));
    o.offerNumber = QString::number(0x18C0000000LL + i, 16).toUpper();
    o.customerTitle = QStringLiteral("Customer %1").arg(i);
    o.city = QStringLiteral("Izmir");
    o.contactName = QStringLiteral("Contact %1").arg(i);
    o.contactPhone = QStringLiteral("+90555000%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
    o.currency = QStringLiteral("TL");
    o.priceExclVat = 100000 + i;
    o.priceInclVat = (100000 + i) * 1.2;
    o.date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + qint64(i) * 60'000, Qt::UTC);
    o.aFull = 2 + i % 5;
    o.bFull = 2 + i % 3;
    o.hFull = 2;
    o.hHalf = i % 2;
    o.volume = 20.5;
    o.material = QStringLiteral("Galvaniz");
    o.createdByUserId = QStringLiteral("member-%1").arg(i % 25);
    o.visibleToUserIds = {QStringLiteral("member-%1").arg((i + 1) % 25)};
    o.specialNotes = QStringLiteral("Delivery to site");
    return o;
}

// The anchor's row body: the same offer as plain JSON.
QByteArray offerJson(const features::offers::Offer &o)
{
    QJsonObject body;
    body.insert(QStringLiteral("id"), o.id);
    body.insert(QStringLiteral("offerNumber"), o.offerNumber);
    body.insert(QStringLiteral("customerTitle"), o.customerTitle);
    body.insert(QStringLiteral("city"), o.city);
    body.insert(QStringLiteral("contactName"), o.contactName);
    body.insert(QStringLiteral("contactPhone"), o.contactPhone);
    body.insert(QStringLiteral("currency"), o.currency);
    body.insert(QStringLiteral("priceExclVat"), o.priceExclVat);
    body.insert(QStringLiteral("priceInclVat"), o.priceInclVat);
    body.insert(QStringLiteral("date"), o.date.toString(Qt::ISODateWithMs));
    body.insert(QStringLiteral("aFull"), o.aFull);
    body.insert(QStringLiteral("bFull"), o.bFull);
    body.insert(QStringLiteral("hFull"), o.hFull);
    body.insert(QStringLiteral("hHalf"), o.hHalf);
    body.insert(QStringLiteral("volume"), o.volume);
    body.insert(QStringLiteral("material"), o.material);
    body.insert(QStringLiteral("createdByUserId"), o.createdByUserId.value_or(QString()));
    body.insert(QStringLiteral("visibleToUserIds"), QJsonArray::fromStringList(o.visibleToUserIds));
    body.insert(QStringLiteral("specialNotes"), o.specialNotes);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// One written document: what the commit carries and what the anchor's row holds.
MapValue writtenFields(int client, qint64 k)
{
    return {{"client", client},
            {"n", k},
            {"date", cloud::Timestamp::now()},
            {"note", QStringLiteral("a short note that a member wrote")}};
}

QString commitText(const QString &path, MapValue fields)
{
    const QJsonArray mutations = cloud::WireCodec::encodeMutations({setDocument(path, std::move(fields))});
    QJsonObject request{{QStringLiteral("op"), QString::fromLatin1(wire::kOpCommit)},
                        {QStringLiteral("commitId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                        {QStringLiteral("mutations"), mutations},
                        {QStringLiteral("id"), 0}};
    // The id is the lane's: "%1" stands where the number goes.
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)).replace(QStringLiteral("\"id\":0"), QStringLiteral("\"id\":%1"));
}

QString pageQueryText()
{
    static const QString text = [] {
        const QJsonObject query{{QStringLiteral("collection"), kOffers},
                                {QStringLiteral("filters"), QJsonArray()},
                                {QStringLiteral("orderBy"), QJsonArray{QJsonObject{{QStringLiteral("field"), QJsonArray{QStringLiteral("date")}},
                                                                                   {QStringLiteral("desc"), true}}}},
                                {QStringLiteral("limit"), kPage}};
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), 0},
                                                           {QStringLiteral("op"), QString::fromLatin1(wire::kOpQueryRun)},
                                                           {QStringLiteral("query"), query}})
                                     .toJson(QJsonDocument::Compact))
            .replace(QStringLiteral("\"id\":0"), QStringLiteral("\"id\":%1"));
    }();
    return text;
}

// The writes that make `uid` an active manager of `firm`.
void seatManager(std::vector<cloud::Mutation> &seats, const QString &firm, const QString &uid)
{
    seats.push_back(setDocument(QStringLiteral("global_users/") + uid, {{"companyId", firm}, {"isActive", true}}));
    seats.push_back(setDocument(QStringLiteral("companies/%1/users/%2").arg(firm, uid), {{"id", uid}, {"isManager", true}}));
}

QString memberUid(int i) { return QStringLiteral("member-%1").arg(i); }
QString signInUid(int i) { return QStringLiteral("signin-%1").arg(i); }
QString signInEmail(int i) { return QStringLiteral("signin-%1@bench.test").arg(i); }

// Everything the measurements share: the server, PostgreSQL, the firm's members on their
// connections.
class Run {
public:
    // `parts`: the parts to run by name (all when empty); "sqlite-only" leaves out the server on
    // PostgreSQL storage in the writes.
    int main(QStringList parts)
    {
        const QStringList known{QStringLiteral("writes"), QStringLiteral("pages"), QStringLiteral("listeners"), QStringLiteral("signins"),
                                QStringLiteral("offers"), QStringLiteral("memory")};
        const bool sqliteOnly = parts.removeAll(QStringLiteral("sqlite-only")) > 0;
        postgresOnly_ = parts.removeAll(QStringLiteral("postgres-only")) > 0;
        for (const QString &part : parts) {
            if (!known.contains(part)) {
                say(QStringLiteral("usage: server_throughput_bench [sqlite-only | postgres-only] [%1 ...]").arg(known.join(QLatin1Char(' '))));
                return 2;
            }
        }
        if (parts.isEmpty())
            parts = known;
        seconds_ = envInt("KORVALINE_BENCH_SECONDS", 4);
        statements_ = envInt("KORVALINE_BENCH_PG_STATEMENTS", 0) > 0;
        threads_ = envInt("KORVALINE_BENCH_CLIENT_THREADS", 8);
        say(QStringLiteral("machine: %1 cores, load average %2 at the start").arg(QThread::idealThreadCount()).arg(loadAverage()));
        if (!startPostgres() || !startServer())
            return 1;
        crew_ = std::make_unique<Crew>(threads_, server_->port(), server_->fingerprint());
        say(QStringLiteral("clients: %1 driving threads per server; %2 s timed per measurement").arg(threads_).arg(seconds_));
        if (!seedFirm())
            return 1;
        members_ = signInMembers(*crew_, tokens_);
        if (members_.empty())
            return 1;
        const bool onPostgres = parts.contains(QStringLiteral("writes")) || parts.contains(QStringLiteral("pages")) || parts.contains(QStringLiteral("offers"));
        if (onPostgres && !sqliteOnly && !startServerOnPostgres())
            return 1;
        bool ok = true;
        ok = ok && (!parts.contains(QStringLiteral("writes")) || (writes() && statementReport()));
        ok = ok && (!parts.contains(QStringLiteral("pages")) || (pages() && statementReport()));
        ok = ok && (!parts.contains(QStringLiteral("listeners")) || listeners());
        ok = ok && (!parts.contains(QStringLiteral("signins")) || signIns());
        ok = ok && (!parts.contains(QStringLiteral("offers")) || (offers() && statementReport()));
        ok = ok && (!parts.contains(QStringLiteral("memory")) || memory());
        say(QStringLiteral("load average %1 at the end").arg(loadAverage()));
        crew_.reset();
        postgresCrew_.reset();
        return ok ? 0 : 1;
    }

private:
    bool fail(const QString &why)
    {
        say(QStringLiteral("FAILED: ") + why);
        return false;
    }

    bool startPostgres()
    {
        try {
            testsupport::PostgresCluster &cluster = testsupport::PostgresCluster::shared();
            if (statements_) {
                // What each statement cost PostgreSQL, for the report after each part.
                Pg(cluster.createDatabase(QStringLiteral("settings"))).exec("ALTER SYSTEM SET shared_preload_libraries = 'pg_stat_statements'");
            }
            cluster.restartWithDefaultDurability();
            pgUrl_ = cluster.createDatabase(QStringLiteral("throughput"));
            Pg pg(pgUrl_);
            postmasterPid = parentOf(pg.value("SELECT pg_backend_pid()").toLongLong());
            if (statements_)
                pg.exec("CREATE EXTENSION pg_stat_statements");
            say(QStringLiteral("PostgreSQL %1 on the same disk: fsync %2, synchronous_commit %3, full_page_writes %4, wal_sync_method %5")
                    .arg(pg.value("SHOW server_version"), pg.value("SHOW fsync"), pg.value("SHOW synchronous_commit"),
                         pg.value("SHOW full_page_writes"), pg.value("SHOW wal_sync_method")));
            pg.exec("CREATE TABLE writes(id text PRIMARY KEY, body jsonb NOT NULL, date timestamptz NOT NULL)");
            pg.exec("CREATE INDEX writes_date ON writes(date)");
            pg.exec("CREATE TABLE offers(id text PRIMARY KEY, body jsonb NOT NULL, date timestamptz NOT NULL)");
            pg.exec("CREATE INDEX offers_date ON offers(date)");
            pg.exec("BEGIN");
            for (int i = 0; i < kOfferCount; ++i) {
                const features::offers::Offer o = offer(i);
                if (!pg.run("INSERT INTO offers(id, body, date) VALUES ($1, $2::jsonb, $3::timestamptz)",
                            {o.id.toUtf8(), offerJson(o), o.date.toString(Qt::ISODateWithMs).toUtf8()}))
                    return fail(QStringLiteral("the anchor's offers were not written"));
            }
            pg.exec("COMMIT");
            pg.exec("ANALYZE");
            return true;
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }

    static QString serverExecutable()
    {
        const QString chosen = qEnvironmentVariable("KORVALINE_BENCH_SERVER");
        return chosen.isEmpty() ? QStringLiteral(KORVALINE_SERVER_EXECUTABLE) : chosen;
    }

    bool startServer()
    {
        // Every client of the run comes from 127.0.0.1; the default cap of an office's address
        // would turn most of them away.
        qputenv("KORVALINE_SERVER_MAX_CONNECTIONS_PER_ADDRESS", "1000");
        server_ = std::make_unique<testsupport::KorvalineServerProcess>(serverExecutable(), folder_.path());
        if (!server_->init() || !server_->start())
            return fail(QStringLiteral("the server did not start: ") + server_->error());
        pid_ = server_->process()->processId();
        say(QStringLiteral("korvaline-server: its default SQLite storage in %1 (same disk)").arg(folder_.path()));
        return true;
    }

    // The firm's members (managers, so they may write the collections of parts 1 and 3 and see
    // every offer), the accounts of part 4 and the 10,000 offers, written beside the server on its
    // file with the plan the server's features declare.
    bool seedFirm()
    {
        const int members = kPageClients + kListeners + 1;
        const std::shared_ptr<cloud::AuthStore> accounts = cloud::AuthStore::open(server_->databasePath());
        cloud::AuthOperator operatorTool(accounts);
        for (int i = 0; i < members; ++i)
            tokens_.push_back(operatorTool.createCustomToken(memberUid(i)));
        // One production-cost hash serves the 50 accounts (the salt is inside it).
        const qint64 hashStart = nowNs();
        const QByteArray hash = cloud::PasswordHasher::hash(kPassword);
        say(QStringLiteral("password hash cost of the sign-in accounts: %1 (one hash %2 ms here)")
                .arg(cloud::PasswordHasher::cost() == cloud::PasswordHashCost::production ? QStringLiteral("production") : QStringLiteral("TEST"))
                .arg(double(nowNs() - hashStart) / 1e6, 0, 'f', 0));
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < kSignIns; ++i) {
            cloud::AccountStore::Account account;
            account.uid = signInUid(i);
            account.email = signInEmail(i);
            account.passwordHash = hash;
            account.emailVerified = true;
            account.createdAtMs = nowMs;
            account.passwordChangedAtMs = nowMs;
            if (!accounts->insertAccount(account))
                return fail(QStringLiteral("a sign-in account was not made"));
        }

        cloud::LocalDocumentBackend store(std::make_unique<cloud::SqliteDocumentEngine>(server_->databasePath()), nullptr);
        std::vector<cloud::Mutation> seats;
        auto seat = [&](const QString &uid) { seatManager(seats, kCompany, uid); };
        for (int i = 0; i < members; ++i)
            seat(memberUid(i));
        for (int i = 0; i < kSignIns; ++i)
            seat(signInUid(i));
        store.commitNow(seats);
        seedPageOffers(store);
        return true;
    }

    // The 10,000 offers the pages read, 1,000 per commit.
    static void seedPageOffers(cloud::LocalDocumentBackend &store)
    {
        for (int start = 0; start < kOfferCount; start += 1000) {
            std::vector<cloud::Mutation> offers;
            for (int i = start; i < start + 1000; ++i) {
                const features::offers::Offer o = offer(i);
                offers.push_back(setDocument(kOffers + QLatin1Char('/') + o.id, o.toFirestore()));
            }
            store.commitNow(offers);
        }
    }

    // A connection per token, each signed in with it; none when any failed.
    std::vector<Lane *> signInMembers(Crew &crew, const std::vector<QString> &tokens)
    {
        const qint64 started = nowNs();
        std::vector<Lane *> lanes = crew.open(int(tokens.size()));
        if (!std::all_of(lanes.begin(), lanes.end(), [](Lane *l) { return l->isOpen(); })) {
            fail(QStringLiteral("the server refused some of the members' connections"));
            return {};
        }
        std::atomic<int> signedIn{0};
        std::atomic<int> failed{0};
        for (size_t i = 0; i < lanes.size(); ++i) {
            Lane *lane = lanes[i];
            const QString token = tokens[i];
            on(lane, [lane, token, &signedIn, &failed] { lane->signIn(token, &signedIn, &failed); });
        }
        waitFor([&] { return signedIn + failed == int(lanes.size()); }, 300000);
        if (signedIn != int(lanes.size())) {
            fail(QStringLiteral("%1 of %2 members signed in").arg(signedIn.load()).arg(lanes.size()));
            return {};
        }
        say(QStringLiteral("%1 members connected and signed in with operator tokens in %2 ms")
                .arg(lanes.size())
                .arg(double(nowNs() - started) / 1e6, 0, 'f', 0));
        return lanes;
    }

    // The same server on PostgreSQL storage (a database of the cluster the anchor uses), for the
    // writes: its own members, seated the same way.
    bool startServerOnPostgres()
    {
        try {
            cloud::registerPostgresStorage();
            const QString url = testsupport::PostgresCluster::shared().createDatabase(QStringLiteral("storage"));
            postgresServer_ = std::make_unique<testsupport::KorvalineServerProcess>(serverExecutable(), postgresFolder_.path());
            postgresServer_->usePostgres(url, postgresFolder_.filePath(QStringLiteral("token.key")));
            if (!postgresServer_->init() || !postgresServer_->start())
                return fail(QStringLiteral("the server on PostgreSQL did not start: ") + postgresServer_->error());
            postgresPid_ = postgresServer_->process()->processId();
            cloud::AuthOperator operatorTool(cloud::PostgresAccountStore::open(url, postgresServer_->signingKeyFile()));
            std::vector<QString> tokens;
            std::vector<cloud::Mutation> seats;
            for (int i = 0; i < kMostWriters; ++i) {
                tokens.push_back(operatorTool.createCustomToken(memberUid(i)));
                seatManager(seats, kCompany, memberUid(i));
            }
            cloud::LocalDocumentBackend store(cloud::StorageFactory::documentEngine(QStringLiteral("postgresql"), url), nullptr);
            store.commitNow(seats);
            // The pages' offers, as on the other server.
            seedPageOffers(store);
            postgresStorageUrl_ = url;
            say(QStringLiteral("korvaline-server on PostgreSQL storage: a database of the same cluster"));
            postgresCrew_ = std::make_unique<Crew>(threads_, postgresServer_->port(), postgresServer_->fingerprint());
            postgresMembers_ = signInMembers(*postgresCrew_, tokens);
            return !postgresMembers_.empty();
        } catch (const std::exception &e) {
            return fail(QStringLiteral("the server on PostgreSQL: ") + QString::fromUtf8(e.what()));
        }
    }

    // Runs `make` on `lanes` back to back for the warm-up and the timed seconds.
    // `cpu` gets what the timed part cost.
    // `sent` (when given) gets how many requests each client sent, every one answered.
    std::optional<Figures> closedLoop(qint64 serverPid, const std::vector<Lane *> &lanes, const RequestMaker &make, QString *failure, QString *cpu,
                                      std::vector<qint64> *sent = nullptr)
    {
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<LaneLoop>> loops = startLoops(lanes, make, stop);
        const qint64 from = nowNs() + 500'000'000;
        const qint64 to = from + qint64(seconds_) * 1'000'000'000;
        spin((from - nowNs()) / 1'000'000);
        const CpuMark mark(serverPid);
        spin((to - nowNs()) / 1'000'000);
        const CpuUse use = mark.used();
        *cpu = use.text();
        const double clientCores = use.own / use.wall;
        const double postgresCores = use.postgres.storage / use.wall;
        *failure = stopLoops(loops, stop);
        if (!failure->isEmpty())
            return std::nullopt;
        if (sent) {
            sent->clear();
            for (const auto &loop : loops)
                sent->push_back(loop->next);
        }
        const Figures figures = summarize(samplesOf(loops), from, to);
        *cpu += QStringLiteral("; clients %1 us of CPU per request").arg(microsecondsEach(clientCores, figures.perSecond), 0, 'f', 0)
            + postgresPer(postgresCores, figures.perSecond);
        if (clientCores > 0.5 * threads_)
            *cpu += QStringLiteral(" -- WARNING: the clients kept %1 of their %2 threads busy and may be part of the limit").arg(clientCores, 0, 'f', 1).arg(threads_);
        return figures;
    }

    // 1. Single-document commits, one at a time per client. The machine's other work comes and
    // goes over a run; measured once each, a few busy seconds on one side decide the ratio. So
    // each count of clients is measured in rounds, ours and the anchor's in turn (the side that
    // goes first alternates), and the ratio stands as the median of the rounds'.
    bool writes()
    {
        say(QString());
        say(QStringLiteral("1. Writes: one document per commit, each client its own documents, the next sent once the last is acknowledged;"
                           " %1 rounds, the server and the anchor in turn").arg(kWriteRounds));
        for (const int clients : {8, kMostWriters}) {
            say(QStringLiteral("   %1 clients:").arg(clients));
            std::vector<double> ratios;
            for (int round = 1; round <= kWriteRounds; ++round) {
                // Every round writes documents and rows of its own.
                const QString series = QStringLiteral("w%1r%2").arg(clients).arg(round);
                std::optional<Figures> onSqlite;
                QString sqliteCpu;
                PgOutcome anchor;
                const auto ours = [&] {
                    onSqlite = writeSeries(pid_, {members_.begin(), members_.begin() + clients}, series,
                                           QStringLiteral("writes from %1 clients").arg(clients), &sqliteCpu);
                    return onSqlite.has_value();
                };
                const auto theirs = [&] {
                    anchor = pgClosedLoop(pid_, pgUrl_, clients, 500, seconds_, [series](Pg &pg, int client, qint64 k) {
                        const QByteArray id = QStringLiteral("%1-%2-%3").arg(series).arg(client).arg(k).toUtf8();
                        const QByteArray body = QJsonDocument(QJsonObject{{"client", client}, {"n", k}, {"note", "a short note that a member wrote"}}).toJson(QJsonDocument::Compact);
                        const QByteArray date = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
                        return pg.run("INSERT INTO writes(id, body, date) VALUES ($1, $2::jsonb, $3::timestamptz)", {id, body, date}).has_value();
                    });
                    if (!anchor.failure.isEmpty())
                        return fail(QStringLiteral("the anchor's writes: ") + anchor.failure);
                    const QString stored = Pg(pgUrl_).value(QStringLiteral("SELECT count(*) FROM writes WHERE id LIKE '%1-%%'").arg(series).toUtf8().constData());
                    if (stored.toLongLong() != anchor.statements)
                        return fail(QStringLiteral("PostgreSQL holds %1 of the anchor's %2 rows").arg(stored).arg(anchor.statements));
                    return true;
                };
                const bool oursFirst = round % 2 == 1;
                if (!(oursFirst ? ours() && theirs() : theirs() && ours()))
                    return false;
                const double ratio = onSqlite->perSecond / anchor.figures.perSecond;
                ratios.push_back(ratio);
                say(QStringLiteral("      round %1 (%2 first): PostgreSQL INSERT %3").arg(round).arg(oursFirst ? "ours" : "the anchor's").arg(describe(anchor.figures, "writes")));
                say(QStringLiteral("         korvaline-server (SQLite): %1; ratio %2x").arg(describe(*onSqlite, "writes")).arg(ratio, 0, 'f', 2));
                say(QStringLiteral("         SQLite server's run: %1").arg(sqliteCpu));
                say(QStringLiteral("         anchor's run: %1").arg(anchor.cpu));
            }
            std::sort(ratios.begin(), ratios.end());
            say(QStringLiteral("      korvaline-server (SQLite) / PostgreSQL INSERT, median of the %1 rounds: ratio %2x (target >= 0.5x)")
                    .arg(kWriteRounds)
                    .arg(ratios[ratios.size() / 2], 0, 'f', 2));
            if (postgresServer_) {
                // Not a target: once, after the rounds.
                QString postgresCpu;
                const std::optional<Figures> onPostgres
                    = writeSeries(postgresPid_, {postgresMembers_.begin(), postgresMembers_.begin() + clients}, QStringLiteral("w%1pg").arg(clients),
                                  QStringLiteral("writes from %1 clients to the server on PostgreSQL").arg(clients), &postgresCpu);
                if (!onPostgres)
                    return false;
                say(QStringLiteral("      korvaline-server (PostgreSQL storage): %1").arg(describe(*onPostgres, "writes")));
                say(QStringLiteral("         PostgreSQL-storage server's run: %1 (PostgreSQL's own processes not counted)").arg(postgresCpu));
            }
        }
        return true;
    }

    // Each of `lanes` commits new documents named after `series` back to back (closedLoop), then
    // its last acknowledged one must read back. Fails the run, naming `what`, when either falls
    // short.
    std::optional<Figures> writeSeries(qint64 serverPid, const std::vector<Lane *> &lanes, const QString &series, const QString &what, QString *cpu)
    {
        const RequestMaker commit = [series](int client, qint64 k) {
            return commitText(QStringLiteral("%1/%2-%3-%4").arg(kWritten, series).arg(client).arg(k), writtenFields(client, k));
        };
        QString failure;
        std::vector<qint64> sent;
        std::optional<Figures> figures = closedLoop(serverPid, lanes, commit, &failure, cpu, &sent);
        if (!figures) {
            fail(QStringLiteral("%1: %2").arg(what, failure));
            return std::nullopt;
        }
        if (!lastWritesKept(lanes, series, sent))
            return std::nullopt;
        return figures;
    }

    // Whether each client's last acknowledged document is there, read back over its connection: a
    // server that acknowledged a commit it did not keep would look fast.
    bool lastWritesKept(const std::vector<Lane *> &lanes, const QString &series, const std::vector<qint64> &sent)
    {
        auto found = std::make_shared<std::atomic<int>>(0);
        auto answered = std::make_shared<std::atomic<int>>(0);
        int asked = 0;
        for (size_t c = 0; c < lanes.size(); ++c) {
            if (sent[c] == 0)
                continue;
            ++asked;
            Lane *lane = lanes[c];
            const QString get = QStringLiteral(R"({"id":%1,"op":"doc.get","path":"%2/%3-%4-%5"})")
                                    .arg(QStringLiteral("%1"), kWritten, series, QString::number(c), QString::number(sent[c] - 1));
            on(lane, [lane, get, found, answered] {
                lane->requestText(get, [found, answered](const QString &text, bool ok) {
                    if (ok && text.contains(QLatin1String("\"doc\":{")))
                        ++*found;
                    ++*answered;
                });
            });
        }
        waitFor([&] { return *answered == asked; }, 60000);
        if (*found != asked)
            return fail(QStringLiteral("%1 of %2 clients' last acknowledged documents were read back").arg(found->load()).arg(asked));
        return true;
    }

    // The ids of a page the server answered, in order.
    static QStringList pageIds(const QString &reply)
    {
        QStringList ids;
        const QJsonArray docs = QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("docs")).toArray();
        for (const QJsonValue &doc : docs)
            ids.append(doc.toObject().value(QStringLiteral("path")).toString().section(QLatin1Char('/'), -1));
        return ids;
    }

    // 2. The newest 50 of 10,000 offers by date, from 64 clients, on each storage in rounds with
    // the anchor in turn; the first round runs on connections that have read nothing yet.
    bool pages()
    {
        say(QString());
        say(QStringLiteral("2. Pages of %1: the newest %1 of %2 offers by date (indexed), %3 clients back to back, %4 rounds in turn with the anchor")
                .arg(kPage)
                .arg(kOfferCount)
                .arg(kPageClients)
                .arg(kPageRounds));
        if (!pagesOn(QStringLiteral("SQLite storage"), pid_, members_))
            return false;
        return !postgresServer_ || pagesOn(QStringLiteral("PostgreSQL storage"), postgresPid_, postgresMembers_);
    }

    bool pagesOn(const QString &storage, qint64 serverPid, const std::vector<Lane *> &members)
    {
        say(QStringLiteral("   korvaline-server on %1:").arg(storage));
        const std::vector<Lane *> lanes(members.begin(), members.begin() + kPageClients);
        std::vector<double> ratios;
        for (int round = 1; round <= kPageRounds; ++round) {
            QString failure;
            QString ourCpu;
            std::optional<Figures> server;
            PgOutcome anchor;
            const auto ours = [&] {
                server = closedLoop(serverPid, lanes, [](int, qint64) { return pageQueryText(); }, &failure, &ourCpu);
                return server.has_value() || fail(QStringLiteral("pages: ") + failure);
            };
            const auto theirs = [&] {
                anchor = pgClosedLoop(serverPid, pgUrl_, kPageClients, 500, seconds_, [](Pg &pg, int, qint64) {
                    const std::optional<QStringList> rows = pg.run("SELECT id, body FROM offers ORDER BY date DESC LIMIT 50", {});
                    return rows && rows->size() == kPage;
                });
                return anchor.failure.isEmpty() || fail(QStringLiteral("the anchor's pages: ") + anchor.failure);
            };
            // The first round is ours on fresh connections: what a server just started gives.
            const bool oursFirst = round % 2 == 1;
            if (!(oursFirst ? ours() && theirs() : theirs() && ours()))
                return false;
            if (round == 1 && !samePage(lanes.front()))
                return false;
            ratios.push_back(server->perSecond / anchor.figures.perSecond);
            say(QStringLiteral("      round %1 (%2 first): korvaline-server %3; PostgreSQL %4; ratio %5x")
                    .arg(round)
                    .arg(oursFirst ? "ours" : "the anchor's")
                    .arg(describe(*server, "pages"), describe(anchor.figures, "pages"))
                    .arg(ratios.back(), 0, 'f', 2));
            say(QStringLiteral("         ours: %1").arg(ourCpu));
            say(QStringLiteral("         anchor: %1").arg(anchor.cpu));
        }
        std::sort(ratios.begin(), ratios.end());
        say(QStringLiteral("      korvaline-server (%1) / PostgreSQL, median of the %2 rounds: ratio %3x (target >= 0.5x)")
                .arg(storage)
                .arg(kPageRounds)
                .arg(ratios[ratios.size() / 2], 0, 'f', 2));
        return true;
    }

    // Whether the server's page is the anchor's: the same ids in the same order.
    bool samePage(Lane *lane)
    {
        QString reply;
        std::atomic<bool> answered{false};
        on(lane, [lane, &reply, &answered] {
            lane->requestText(pageQueryText(), [&reply, &answered](const QString &text, bool) {
                reply = text;
                answered = true;
            });
        });
        waitFor([&] { return answered.load(); }, 60000);
        const QStringList ours = pageIds(reply);
        Pg pg(pgUrl_);
        const std::optional<QStringList> anchorIds = pg.run("SELECT id, body FROM offers ORDER BY date DESC LIMIT 50", {});
        if (ours.size() != kPage || !anchorIds || ours != *anchorIds)
            return fail(QStringLiteral("the pages differ: server %1 (%2...), PostgreSQL %3 (%4...); reply %5")
                            .arg(ours.size())
                            .arg(ours.mid(0, 3).join(QLatin1Char(',')))
                            .arg(anchorIds ? anchorIds->size() : -1)
                            .arg(anchorIds ? anchorIds->mid(0, 3).join(QLatin1Char(',')) : QString())
                            .arg(reply.left(200)));
        say(QStringLiteral("      both return the same %1 ids in the same order (%2 ... %3); a page is %4 KB of UTF-8 on the wire from the server")
                .arg(kPage)
                .arg(ours.front(), ours.back())
                .arg(double(reply.toUtf8().size()) / 1024.0, 0, 'f', 1));
        return true;
    }

    // 3. 200 listeners on one collection, one writer at 20 writes a second.
    bool listeners()
    {
        say(QString());
        say(QStringLiteral("3. Listeners: %1 clients each listening to one collection, one writer at %2 writes/s for %3 writes")
                .arg(kListeners)
                .arg(kListenedWritesPerSecond)
                .arg(kListenedWrites));
        const std::vector<Lane *> lanes(members_.begin(), members_.begin() + kListeners);
        Lane *writer = members_.back();
        // When listener l first held write n (0: not yet); each row is its listener's thread's.
        auto held = std::make_shared<std::vector<std::atomic<qint64>>>(size_t(kListeners) * (kListenedWrites + 1));
        auto started = std::make_shared<std::vector<std::atomic<qint64>>>(size_t(kListenedWrites + 1));
        // Pushes may still come after this part ends; what they touch outlives it.
        auto listening = std::make_shared<std::atomic<int>>(0);
        auto refused = std::make_shared<std::atomic<int>>(0);
        const QJsonObject listen{{QStringLiteral("op"), QString::fromLatin1(wire::kOpListenQuery)},
                                 {QStringLiteral("listen"), 1},
                                 {QStringLiteral("query"), QJsonObject{{QStringLiteral("collection"), kListened},
                                                                       {QStringLiteral("filters"), QJsonArray()},
                                                                       {QStringLiteral("orderBy"), QJsonArray()}}}};
        for (size_t l = 0; l < lanes.size(); ++l) {
            Lane *lane = lanes[l];
            on(lane, [lane, l, held, listen, listening, refused] {
                auto snapshot = std::make_shared<bool>(false);
                lane->onPush = [l, held, snapshot, listening](const QString &text) {
                    const qint64 at = nowNs();
                    if (!*snapshot) {
                        *snapshot = true;
                        ++*listening;
                    }
                    static const QLatin1String marker("/live-");
                    for (qsizetype from = text.indexOf(marker); from >= 0; from = text.indexOf(marker, from + 1)) {
                        qsizetype end = from + marker.size();
                        while (end < text.size() && text.at(end).isDigit())
                            ++end;
                        const int n = QStringView(text).mid(from + marker.size(), end - from - marker.size()).toInt();
                        if (n >= 1 && n <= kListenedWrites) {
                            std::atomic<qint64> &slot = (*held)[l * (kListenedWrites + 1) + size_t(n)];
                            if (slot.load(std::memory_order_relaxed) == 0)
                                slot.store(at, std::memory_order_relaxed);
                        }
                    }
                };
                lane->request(listen, [refused](const QString &text, bool ok) {
                    if (!ok && refused->fetch_add(1) == 0)
                        say(QStringLiteral("a listener was refused: ") + text.left(300));
                });
            });
        }
        if (!waitFor([&] { return *listening == kListeners || *refused > 0; }, 120000) || *refused > 0)
            return fail(QStringLiteral("%1 of %2 listeners had their first snapshot").arg(listening->load()).arg(kListeners));

        const CpuMark mark(pid_);
        std::atomic<int> acknowledged{0};
        std::atomic<int> failedWrites{0};
        auto samples = std::make_shared<std::vector<qint64>>();
        const qint64 origin = nowNs() + 100'000'000;
        const qint64 intervalNs = 1'000'000'000 / kListenedWritesPerSecond;
        // The writer keeps its pace by the clock: a slow acknowledgement does not delay the next.
        on(writer, [writer, started, origin, intervalNs, samples, &acknowledged, &failedWrites] {
            auto tick = std::make_shared<std::function<void(int)>>();
            *tick = [writer, started, origin, intervalNs, samples, tick, &acknowledged, &failedWrites](int n) {
                const qint64 at = nowNs();
                (*started)[size_t(n)] = at;
                writer->requestText(commitText(QStringLiteral("%1/live-%2").arg(kListened).arg(n), writtenFields(0, n)),
                                    [at, samples, &acknowledged, &failedWrites](const QString &text, bool ok) {
                                        samples->push_back(nowNs() - at);
                                        if (!ok && failedWrites.fetch_add(1) == 0)
                                            say(QStringLiteral("a listened write failed: ") + text.left(300));
                                        ++acknowledged;
                                    });
                if (n < kListenedWrites) {
                    const qint64 wait = std::max<qint64>(0, origin + qint64(n) * intervalNs - nowNs());
                    QTimer::singleShot(int((wait + 999'999) / 1'000'000), Qt::PreciseTimer, writer, [tick, n] { (*tick)(n + 1); });
                } else {
                    *tick = nullptr;
                }
            };
            const qint64 wait = std::max<qint64>(0, origin - nowNs());
            QTimer::singleShot(int((wait + 999'999) / 1'000'000), Qt::PreciseTimer, writer, [tick] { (*tick)(1); });
        });
        auto allHeld = [&] {
            for (int l = 0; l < kListeners; ++l) {
                for (int n = 1; n <= kListenedWrites; ++n) {
                    if ((*held)[size_t(l) * (kListenedWrites + 1) + size_t(n)].load(std::memory_order_relaxed) == 0)
                        return false;
                }
            }
            return true;
        };
        waitFor([&] { return acknowledged == kListenedWrites; }, 120000);
        waitFor(allHeld, 30000);
        const QString cpu = mark.since();
        if (failedWrites > 0 || acknowledged != kListenedWrites)
            return fail(QStringLiteral("%1 of %2 listened writes acknowledged, %3 failed").arg(acknowledged.load()).arg(kListenedWrites).arg(failedWrites.load()));
        std::vector<qint64> delays;
        int missing = 0;
        for (int l = 0; l < kListeners; ++l) {
            for (int n = 1; n <= kListenedWrites; ++n) {
                const qint64 at = (*held)[size_t(l) * (kListenedWrites + 1) + size_t(n)].load();
                if (at == 0)
                    ++missing;
                else
                    delays.push_back(at - (*started)[size_t(n)].load());
            }
        }
        std::sort(delays.begin(), delays.end());
        std::vector<qint64> acks;
        QMetaObject::invokeMethod(writer, [&] { acks = *samples; }, Qt::BlockingQueuedConnection);
        std::sort(acks.begin(), acks.end());
        say(QStringLiteral("   commit start -> listener holds it, over %1 deliveries: p50 %2 ms, p95 %3 ms, p99 %4 ms, max %5 ms (target p99 < 50 ms)")
                .arg(delays.size())
                .arg(percentileMs(delays, 0.50), 0, 'f', 1)
                .arg(percentileMs(delays, 0.95), 0, 'f', 1)
                .arg(percentileMs(delays, 0.99), 0, 'f', 1)
                .arg(delays.empty() ? 0.0 : double(delays.back()) / 1e6, 0, 'f', 1));
        say(QStringLiteral("   the writer's acknowledgements: p50 %1 ms, p99 %2 ms").arg(percentileMs(acks, 0.50), 0, 'f', 1).arg(percentileMs(acks, 0.99), 0, 'f', 1));
        if (missing > 0)
            say(QStringLiteral("   %1 deliveries never arrived within 30 s of the last write").arg(missing));
        say(QStringLiteral("      %1").arg(cpu));
        for (Lane *lane : lanes) {
            on(lane, [lane] {
                lane->onPush = nullptr;
                lane->request({{QStringLiteral("op"), QString::fromLatin1(wire::kOpUnlisten)}, {QStringLiteral("listen"), 1}}, [](const QString &, bool) {});
            });
        }
        return missing == 0 || fail(QStringLiteral("listeners missed deliveries"));
    }

    // 4. 50 sign-ins with passwords at once while 8 other connections keep reading.
    bool signIns()
    {
        say(QString());
        say(QStringLiteral("4. Sign-ins: %1 clients sign in with e-mail and password at once (production hash cost); %2 other signed-in connections keep getting one offer")
                .arg(kSignIns)
                .arg(kReadersDuringSignIns));
        const std::vector<Lane *> newcomers = crew_->open(kSignIns);
        if (!std::all_of(newcomers.begin(), newcomers.end(), [](Lane *l) { return l->isOpen(); }))
            return fail(QStringLiteral("the server refused some of the sign-in connections"));
        std::atomic<int> greeted{0};
        for (Lane *lane : newcomers) {
            on(lane, [lane, &greeted] {
                lane->request({{QStringLiteral("op"), QString::fromLatin1(wire::kOpHello)}, {QStringLiteral("version"), wire::kProtocolVersion}},
                              [&greeted](const QString &, bool ok) { greeted += ok ? 1 : 0; });
            });
        }
        waitFor([&] { return greeted == kSignIns; }, 60000);

        const std::vector<Lane *> readers(members_.begin(), members_.begin() + kReadersDuringSignIns);
        const QString get = QStringLiteral(R"({"id":%1,"op":"doc.get","path":"%2/%3"})").arg(QStringLiteral("%1"), kOffers, offer(0).id);
        std::atomic<bool> stop{false};
        std::vector<std::unique_ptr<LaneLoop>> loops = startLoops(readers, [get](int, qint64) { return get; }, stop);
        const qint64 beforeFrom = nowNs() + 500'000'000;
        const qint64 beforeTo = beforeFrom + qint64(seconds_) * 1'000'000'000;
        spin((beforeTo - nowNs()) / 1'000'000);

        const CpuMark mark(pid_);
        std::vector<std::unique_ptr<std::atomic<qint64>>> answeredAt;
        std::atomic<int> signedIn{0};
        std::atomic<int> failed{0};
        const qint64 during = nowNs();
        for (int i = 0; i < kSignIns; ++i) {
            answeredAt.push_back(std::make_unique<std::atomic<qint64>>(0));
            std::atomic<qint64> *slot = answeredAt.back().get();
            Lane *lane = newcomers[size_t(i)];
            const QString email = signInEmail(i);
            on(lane, [lane, email, slot, &signedIn, &failed] {
                lane->request({{QStringLiteral("op"), QString::fromLatin1(wire::kOpAuthSignIn)}, {QStringLiteral("email"), email}, {QStringLiteral("password"), kPassword}},
                              [slot, &signedIn, &failed](const QString &text, bool ok) {
                                  *slot = nowNs();
                                  if (ok)
                                      ++signedIn;
                                  else if (failed.fetch_add(1) == 0)
                                      say(QStringLiteral("a password sign-in failed: ") + text.left(300));
                              });
            });
        }
        waitFor([&] { return signedIn + failed == kSignIns; }, 300000);
        const qint64 duringTo = nowNs();
        const QString cpu = mark.since();
        const QString failure = stopLoops(loops, stop);
        if (!failure.isEmpty())
            return fail(QStringLiteral("the readers during the sign-ins: ") + failure);
        if (signedIn != kSignIns)
            return fail(QStringLiteral("%1 of %2 password sign-ins succeeded").arg(signedIn.load()).arg(kSignIns));
        std::vector<qint64> signInTimes;
        for (const auto &slot : answeredAt)
            signInTimes.push_back(slot->load() - during);
        std::sort(signInTimes.begin(), signInTimes.end());
        const Figures before = summarize(samplesOf(loops), beforeFrom, beforeTo);
        const Figures meanwhile = summarize(samplesOf(loops), during, duringTo);
        say(QStringLiteral("   the %1 sign-ins: all answered after %2 ms (first %3 ms, median %4 ms)")
                .arg(kSignIns)
                .arg(double(duringTo - during) / 1e6, 0, 'f', 0)
                .arg(double(signInTimes.front()) / 1e6, 0, 'f', 0)
                .arg(percentileMs(signInTimes, 0.5), 0, 'f', 0));
        say(QStringLiteral("   the other connections' gets before: %1; during: %2; p99 during/before %3x, p50 %4x")
                .arg(describe(before, "gets"), describe(meanwhile, "gets"))
                .arg(meanwhile.p99Ms / std::max(before.p99Ms, 0.001), 0, 'f', 1)
                .arg(meanwhile.p50Ms / std::max(before.p50Ms, 0.001), 0, 'f', 1));
        say(QStringLiteral("      %1").arg(cpu));
        return true;
    }

    // --- 5. Real offers ---

    // One server's side of part 5: its writers (managers of the offers' firm) and its store, read
    // beside it for the seeding and for the backlog after the burst.
    struct OfferSide {
        QString storage;
        qint64 pid = 0;
        std::vector<Lane *> writers;
        std::shared_ptr<cloud::LocalDocumentBackend> store;
        // Outbox entries, those of the report rollups among them, and whether the firm's rollup
        // queue holds marks.
        std::function<std::array<qint64, 3>()> backlog;
        qint64 offers = 0;
    };

    static QString writerUid(int i) { return QStringLiteral("writer-%1").arg(i); }

    // The firm's writers seated on `store`, signed in over `crew` with tokens from `operatorTool`.
    bool seatWriters(OfferSide &side, cloud::AuthOperator &operatorTool, Crew &crew)
    {
        std::vector<QString> tokens;
        std::vector<cloud::Mutation> seats;
        for (int i = 0; i < kMostWriters; ++i) {
            tokens.push_back(operatorTool.createCustomToken(writerUid(i)));
            seatManager(seats, kOfferFirm, writerUid(i));
        }
        side.store->commitNow(seats);
        side.writers = signInMembers(crew, tokens);
        return !side.writers.empty();
    }

    // Whether the firm's rollups of this week and month hold the store as it is now: counted from
    // records at least as new (each rollup carries the change sequence it was read at).
    static std::function<bool()> rollupsHoldTheLatest(OfferSide &side)
    {
        const qint64 lastSequence = side.store->engine().latestSequence();
        const cloud::Timestamp lastDate = cloud::Timestamp::now();
        QStringList lastRollups;
        for (const auto type : {features::reporting::ReportingPeriodType::week, features::reporting::ReportingPeriodType::month}) {
            lastRollups << QStringLiteral("companies/c2/modular_tank/root/report_rollups/") +
                    features::reporting::ReportingPeriodResolver::rollupDocumentId(features::reporting::ReportingPeriodResolver::resolve(lastDate, type));
        }
        return [store = side.store, lastRollups, lastSequence] {
            bool current = true;
            store->engine().read([&](cloud::DocumentEngine::Reader &reader) {
                for (const QString &path : lastRollups) {
                    const std::optional<cloud::StoredDocument> rollup = reader.get(cloud::ResourcePath::document(path));
                    const auto found = rollup ? rollup->fields.find(QStringLiteral("sourceSequence")) : cloud::MapValue::const_iterator();
                    current = current && rollup && found != rollup->fields.end() && found->second.isInteger() && found->second.toInteger() >= lastSequence;
                }
            });
            return current;
        };
    }

    // Waits up to 15 minutes until the server is idle (nothing left in the outbox and below a
    // twentieth of a core over 200 ms) and its rollups current (no rollup run left, no mark
    // waiting, and `current` holds); gives the backlog at the last look and when each came.
    static std::array<qint64, 3> settle(OfferSide &side, const std::function<bool()> &current, qint64 *rollupsAt, qint64 *idleAt)
    {
        std::array<qint64, 3> seen{};
        const qint64 limit = nowNs() + 900'000'000'000LL;
        while ((*rollupsAt == 0 || *idleAt == 0) && nowNs() < limit) {
            const double cpu = processCpuSeconds(side.pid);
            spin(200);
            const double busy = (processCpuSeconds(side.pid) - cpu) / 0.2;
            seen = side.backlog();
            if (*rollupsAt == 0 && seen[1] == 0 && seen[2] == 0 && current())
                *rollupsAt = nowNs();
            if (*idleAt == 0 && seen[0] == 0 && busy < 0.05)
                *idleAt = nowNs();
        }
        return seen;
    }

    // Offers of the firm up to `count`, written beside the server as the seeding of part 1 is.
    void seedOffers(OfferSide &side, qint64 count)
    {
        const qint64 started = nowNs();
        const qint64 from = side.offers;
        while (side.offers < count) {
            std::vector<cloud::Mutation> batch;
            for (int i = 0; i < 1000 && side.offers < count; ++i, ++side.offers) {
                features::offers::Offer o = offer(int(side.offers % kOfferCount));
                o.id = QStringLiteral("seed-%1").arg(side.offers, 7, 10, QLatin1Char('0'));
                o.offerNumber = o.id;
                batch.push_back(setDocument(kFirmOffers + QLatin1Char('/') + o.id, o.toFirestore()));
            }
            side.store->commitNow(batch);
        }
        const qint64 written = nowNs();
        const qint64 seeded = side.offers - from;
        // The server takes in what was written beside it before the rounds are timed: a round
        // measures writes at this size, not the seeding. Its rollups learn of the seeded offers
        // with the next offer written through it, so one is, and the rollups are waited for.
        // 0 while unanswered, 1 answered, 2 failed.
        auto outcome = std::make_shared<std::atomic<int>>(0);
        Lane *lane = side.writers.front();
        const QString series = QStringLiteral("%1seed%2").arg(side.storage.left(1)).arg(count);
        on(lane, [lane, series, outcome] {
            lane->requestText(createOfferText(writtenOffer(series, 0, 0)), [outcome](const QString &, bool ok) { outcome->store(ok ? 1 : 2); });
        });
        qint64 rollupsAt = 0;
        qint64 idleAt = 0;
        if (waitFor([outcome] { return outcome->load() != 0; }, 60000) && outcome->load() == 1) {
            ++side.offers;
            settle(side, rollupsHoldTheLatest(side), &rollupsAt, &idleAt);
        }
        const auto after = [written](qint64 at) { return at == 0 ? QStringLiteral("not within 15 minutes") : QStringLiteral("%1 s").arg(double(at - written) / 1e9, 0, 'f', 1); };
        say(QStringLiteral("   %1: %2 offers of the firm written beside the server in %3 s; with one more through it (%4), the server idle %5 and its rollups current %6 later")
                .arg(side.storage)
                .arg(seeded)
                .arg(double(written - started) / 1e9, 0, 'f', 1)
                .arg(outcome->load() == 1 ? "answered" : "not answered")
                .arg(after(idleAt), after(rollupsAt)));
    }

    // The anchor's table of the firm's offers (the same indexes: the date, the creator with the
    // date, the members it is shown to) holding `count` rows, and its rollup rows.
    void seedAnchorOffers(qint64 count)
    {
        Pg pg(pgUrl_);
        pg.exec("CREATE TABLE IF NOT EXISTS firm_offers(id text PRIMARY KEY, body jsonb NOT NULL, date timestamptz NOT NULL,"
                " created_by text NOT NULL, visible_to text[] NOT NULL)");
        pg.exec("CREATE INDEX IF NOT EXISTS firm_offers_date ON firm_offers(date)");
        pg.exec("CREATE INDEX IF NOT EXISTS firm_offers_creator ON firm_offers(created_by, date)");
        pg.exec("CREATE INDEX IF NOT EXISTS firm_offers_visible ON firm_offers USING gin(visible_to)");
        pg.exec("CREATE TABLE IF NOT EXISTS firm_rollups(period text PRIMARY KEY, offers bigint NOT NULL)");
        const QByteArray body = offerJson(offer(0));
        const QString have = pg.value("SELECT count(*) FROM firm_offers WHERE id LIKE 'seed-%'");
        pg.run("INSERT INTO firm_offers(id, body, date, created_by, visible_to)"
               " SELECT 'seed-' || lpad(g::text, 7, '0'), $1::jsonb, now() - g * interval '1 minute', 'member-' || (g % 25), ARRAY['member-' || ((g + 1) % 25)]"
               " FROM generate_series($2::bigint, $3::bigint - 1) AS g",
               {body, have.toUtf8(), QByteArray::number(count)});
        pg.exec("ANALYZE firm_offers");
    }

    // Each client's next offer: made by it, shown to the next writer, dated now.
    // The volume the back end gives the offer's tank in a firm of default settings, which it
    // checks every offer's against; a few tank sizes, worked out once per driving thread.
    static double tankVolume(const features::offers::Offer &o)
    {
        thread_local std::map<std::array<qint64, 6>, double> volumes;
        const std::array<qint64, 6> key{o.aFull, o.bFull, o.hFull, o.aHalf, o.bHalf, o.hHalf};
        if (const auto found = volumes.find(key); found != volumes.end())
            return found->second;
        const core::OrganizationSettings firm = core::OrganizationSettings::defaults();
        const features::calculator::CalculatorSettings::Scope scope({firm.fullModuleWidth(), firm.fullModuleLength(), firm.halfModuleWidth()},
                                                                    firm.eurRate());
        const double volume = features::calculator::BomCalculatorService(o.toTankParameters(), firm.thicknessRules()).volumeM3();
        volumes.emplace(key, volume);
        return volume;
    }

    static features::offers::Offer writtenOffer(const QString &series, int client, qint64 k)
    {
        features::offers::Offer o = offer(int(k % kOfferCount));
        o.volume = tankVolume(o);
        o.id = QStringLiteral("%1-%2-%3").arg(series).arg(client).arg(k);
        o.offerNumber = o.id;
        o.createdByUserId = writerUid(client);
        o.visibleToUserIds = {writerUid((client + 1) % kMostWriters)};
        o.date = QDateTime::currentDateTimeUtc();
        return o;
    }

    static QString createOfferText(const features::offers::Offer &o)
    {
        MapValue data;
        data[QStringLiteral("offer")] = cloud::Value(o.toFirestore());
        const QJsonObject request{{QStringLiteral("op"), QString::fromLatin1(wire::kOpCall)},
                                  {QStringLiteral("name"), QStringLiteral("createOffer")},
                                  // Each call its own, as the application's are: the server runs a call once per id.
                                  {QStringLiteral("callId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                  {QStringLiteral("data"), cloud::WireCodec::encodeFields(data)},
                                  {QStringLiteral("id"), 0}};
        return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)).replace(QStringLiteral("\"id\":0"), QStringLiteral("\"id\":%1"));
    }

    // The anchor's statement for one offer: the upsert alone, or with the firm's week and month
    // counted in the same transaction.
    static bool anchorOffer(Pg &pg, const QString &series, int client, qint64 k, bool rollups)
    {
        const features::offers::Offer o = writtenOffer(series, client, k);
        const std::vector<QByteArray> params{o.id.toUtf8(), offerJson(o), o.date.toString(Qt::ISODateWithMs).toUtf8(), o.createdByUserId->toUtf8(),
                                             QByteArray("{") + o.visibleToUserIds.front().toUtf8() + "}"};
        static const char *upsert = "INSERT INTO firm_offers(id, body, date, created_by, visible_to) VALUES ($1, $2::jsonb, $3::timestamptz, $4, $5::text[])"
                                    " ON CONFLICT (id) DO UPDATE SET body = EXCLUDED.body, date = EXCLUDED.date, created_by = EXCLUDED.created_by,"
                                    " visible_to = EXCLUDED.visible_to";
        static const char *withRollups = "WITH o AS (INSERT INTO firm_offers(id, body, date, created_by, visible_to)"
                                         " VALUES ($1, $2::jsonb, $3::timestamptz, $4, $5::text[])"
                                         " ON CONFLICT (id) DO UPDATE SET body = EXCLUDED.body, date = EXCLUDED.date, created_by = EXCLUDED.created_by,"
                                         " visible_to = EXCLUDED.visible_to RETURNING date)"
                                         " INSERT INTO firm_rollups(period, offers)"
                                         " SELECT p, 1 FROM o, LATERAL (VALUES (to_char(o.date, 'IYYY-\"W\"IW')), (to_char(o.date, 'YYYY-MM'))) AS v(p)"
                                         " ON CONFLICT (period) DO UPDATE SET offers = firm_rollups.offers + 1";
        return pg.run(rollups ? withRollups : upsert, params).has_value();
    }

    bool offerSide(OfferSide &side)
    {
        if (!side.store)
            return true;
        say(QStringLiteral("   korvaline-server on %1:").arg(side.storage));
        const QStringList scales = qEnvironmentVariable("KORVALINE_BENCH_OFFER_SCALES", QStringLiteral("1000,100000")).split(QLatin1Char(','));
        const int rounds = envInt("KORVALINE_BENCH_ROUNDS", 5);
        std::map<int, std::vector<double>> medianRates;
        for (const QString &scale : scales) {
            const qint64 count = scale.toLongLong();
            if (side.offers < count)
                seedOffers(side, count);
            seedAnchorOffers(count);
            std::map<int, std::vector<double>> rates;
            std::map<int, std::vector<double>> plainRatios;
            std::map<int, std::vector<double>> rollupRatios;
            for (int round = 1; round <= rounds; ++round) {
                for (const int clients : {8, kMostWriters}) {
                    const QString series = QStringLiteral("%1s%2r%3c%4").arg(side.storage.left(1)).arg(count).arg(round).arg(clients);
                    const qint64 before = side.offers;
                    QString failure;
                    QString cpu;
                    std::optional<Figures> ours;
                    PgOutcome plain;
                    PgOutcome rolled;
                    std::vector<qint64> sent;
                    const std::vector<Lane *> lanes(side.writers.begin(), side.writers.begin() + clients);
                    const auto runOurs = [&] {
                        ours = closedLoop(side.pid, lanes, [series](int client, qint64 k) { return createOfferText(writtenOffer(series, client, k)); },
                                          &failure, &cpu, &sent);
                        if (!ours)
                            return fail(QStringLiteral("offers from %1 clients: %2").arg(clients).arg(failure));
                        for (const qint64 n : sent)
                            side.offers += n;
                        return true;
                    };
                    const auto runAnchors = [&] {
                        plain = pgClosedLoop(side.pid, pgUrl_, clients, 500, seconds_, [series](Pg &pg, int client, qint64 k) {
                            return anchorOffer(pg, series + QStringLiteral("p"), client, k, false);
                        });
                        rolled = pgClosedLoop(side.pid, pgUrl_, clients, 500, seconds_, [series](Pg &pg, int client, qint64 k) {
                            return anchorOffer(pg, series + QStringLiteral("r"), client, k, true);
                        });
                        if (!plain.failure.isEmpty() || !rolled.failure.isEmpty())
                            return fail(QStringLiteral("the anchor's offers: %1 %2").arg(plain.failure, rolled.failure));
                        return true;
                    };
                    const bool oursFirst = round % 2 == 1;
                    if (!(oursFirst ? runOurs() && runAnchors() : runAnchors() && runOurs()))
                        return false;
                    rates[clients].push_back(ours->perSecond);
                    plainRatios[clients].push_back(ours->perSecond / plain.figures.perSecond);
                    rollupRatios[clients].push_back(ours->perSecond / rolled.figures.perSecond);
                    say(QStringLiteral("      %1 offers of the firm, round %2, %3 clients (%4 first): ours %5")
                            .arg(before)
                            .arg(round)
                            .arg(clients)
                            .arg(oursFirst ? "ours" : "the anchors'")
                            .arg(describe(*ours, "offers")));
                    say(QStringLiteral("         PostgreSQL upsert %1 (ratio %2x); upsert and two rollup rows %3 (ratio %4x)")
                            .arg(describe(plain.figures, "offers"))
                            .arg(plainRatios[clients].back(), 0, 'f', 2)
                            .arg(describe(rolled.figures, "offers"))
                            .arg(rollupRatios[clients].back(), 0, 'f', 2));
                    say(QStringLiteral("         ours: %1").arg(cpu));
                    say(QStringLiteral("         upsert: %1").arg(plain.cpu));
                    say(QStringLiteral("         upsert and rollup rows: %1").arg(rolled.cpu));
                }
            }
            for (const int clients : {8, kMostWriters}) {
                const auto median = [](std::vector<double> v) {
                    std::sort(v.begin(), v.end());
                    return v[v.size() / 2];
                };
                const auto [low, high] = std::minmax_element(rates[clients].begin(), rates[clients].end());
                medianRates[clients].push_back(median(rates[clients]));
                say(QStringLiteral("      from %1 offers, %2 clients over %3 rounds: ours %4-%5 offers/s (median %6); median ratio %7x to the upsert"
                                   " (target >= 0.5x), %8x to the upsert with its rollup rows")
                        .arg(count)
                        .arg(clients)
                        .arg(rounds)
                        .arg(*low, 0, 'f', 0)
                        .arg(*high, 0, 'f', 0)
                        .arg(median(rates[clients]), 0, 'f', 0)
                        .arg(median(plainRatios[clients]), 0, 'f', 2)
                        .arg(median(rollupRatios[clients]), 0, 'f', 2));
            }
        }
        for (const auto &[clients, medians] : medianRates) {
            if (medians.size() < 2)
                continue;
            const auto [low, high] = std::minmax_element(medians.begin(), medians.end());
            say(QStringLiteral("      %1 clients: the median rates of the scales differ %2x (target within 1.2x)").arg(clients).arg(*high / *low, 0, 'f', 2));
        }
        return offerBurst(side);
    }

    // A burst of offers from 64 clients; then how long until the rollups are current and the server
    // is idle.
    bool offerBurst(OfferSide &side)
    {
        const qint64 burst = envInt("KORVALINE_BENCH_BURST", 30000);
        const QString series = QStringLiteral("%1burst").arg(side.storage.left(1));
        auto total = std::make_shared<std::atomic<qint64>>(0);
        auto lastAck = std::make_shared<std::atomic<qint64>>(0);
        auto failures = std::make_shared<std::atomic<int>>(0);
        auto finished = std::make_shared<std::atomic<int>>(0);
        const qint64 started = nowNs();
        const CpuMark mark(side.pid);
        for (int c = 0; c < kMostWriters; ++c) {
            Lane *lane = side.writers[size_t(c)];
            on(lane, [lane, c, series, burst, total, lastAck, failures, finished] {
                auto next = std::make_shared<std::function<void(qint64)>>();
                *next = [lane, c, series, burst, total, lastAck, failures, finished, next](qint64 k) {
                    if (total->fetch_add(1) >= burst || !lane->isOpen()) {
                        ++*finished;
                        *next = nullptr;
                        return;
                    }
                    lane->requestText(createOfferText(writtenOffer(series, c, k)), [next, k, lastAck, failures](const QString &, bool ok) {
                        lastAck->store(nowNs());
                        if (!ok)
                            ++*failures;
                        if (*next)
                            (*next)(k + 1);
                    });
                };
                (*next)(0);
            });
        }
        if (!waitFor([&] { return finished->load() == kMostWriters; }, 600000))
            return fail(QStringLiteral("the burst did not finish within 10 minutes"));
        const qint64 last = lastAck->load();
        side.offers += burst;
        say(QStringLiteral("      burst: %1 offers from %2 clients in %3 s (%4 offers/s), %5 failed; %6")
                .arg(burst)
                .arg(kMostWriters)
                .arg(double(last - started) / 1e9, 0, 'f', 1)
                .arg(double(burst) / (double(last - started) / 1e9), 0, 'f', 0)
                .arg(failures->load())
                .arg(mark.since()));
        const std::function<bool()> rollupsHoldTheLastWrite = rollupsHoldTheLatest(side);
        qint64 rollupsAt = 0;
        qint64 idleAt = 0;
        const std::array<qint64, 3> seen = settle(side, rollupsHoldTheLastWrite, &rollupsAt, &idleAt);
        const auto after = [last](qint64 at) { return at == 0 ? QStringLiteral("not within 15 minutes") : QStringLiteral("%1 s").arg(double(at - last) / 1e9, 0, 'f', 1); };
        say(QStringLiteral("      after the last answer: the rollups current %1, the server idle %2 (outbox %3 entries at the last look)")
                .arg(after(rollupsAt), after(idleAt))
                .arg(seen[0]));
        return failures->load() == 0 || fail(QStringLiteral("offers of the burst failed"));
    }

    bool offers()
    {
        say(QString());
        say(QStringLiteral("5. Real offers through \"createOffer\", as the application makes them; anchors in turn: a PostgreSQL upsert with the same indexes,"
                           " and the same with the firm's two rollup rows; load average %1").arg(loadAverage()));
        OfferSide sqlite;
        sqlite.storage = QStringLiteral("SQLite storage");
        sqlite.pid = pid_;
        sqlite.store = std::make_shared<cloud::LocalDocumentBackend>(std::make_unique<cloud::SqliteDocumentEngine>(server_->databasePath()), nullptr);
        const QString databasePath = server_->databasePath();
        sqlite.backlog = [databasePath] { return sqliteBacklog(databasePath); };
        cloud::AuthOperator sqliteOperator(cloud::AuthStore::open(server_->databasePath()));
        if (postgresOnly_)
            sqlite.store.reset();
        else if (!seatWriters(sqlite, sqliteOperator, *crew_))
            return false;
        OfferSide postgres;
        if (postgresServer_) {
            postgres.storage = QStringLiteral("PostgreSQL storage");
            postgres.pid = postgresPid_;
            postgres.store = std::make_shared<cloud::LocalDocumentBackend>(cloud::StorageFactory::documentEngine(QStringLiteral("postgresql"), postgresStorageUrl_),
                                                                           nullptr);
            const QString url = postgresStorageUrl_;
            postgres.backlog = [url] { return postgresBacklog(url); };
            cloud::AuthOperator postgresOperator(cloud::PostgresAccountStore::open(url, postgresServer_->signingKeyFile()));
            if (!seatWriters(postgres, postgresOperator, *postgresCrew_))
                return false;
        }
        return offerSide(sqlite) && offerSide(postgres);
    }

    static std::array<qint64, 3> sqliteBacklog(const QString &path)
    {
        std::array<qint64, 3> backlog{-1, -1, -1};
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return backlog;
        }
        sqlite3_busy_timeout(db, 5000);
        const auto count = [db](const char *sql) -> qint64 {
            sqlite3_stmt *statement = nullptr;
            qint64 n = -1;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
                n = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
            return n;
        };
        backlog[0] = count("SELECT count(*) FROM trigger_outbox");
        backlog[1] = count("SELECT count(*) FROM trigger_outbox WHERE trigger IN ('rollupOffers', 'rebuildReportRollups')");
        backlog[2] = count("SELECT count(*) FROM documents d JOIN collections c ON c.id = d.coll"
                           " WHERE c.path = 'companies/c2/modular_tank/root/report_rollup_queue'");
        sqlite3_close(db);
        return backlog;
    }

    static std::array<qint64, 3> postgresBacklog(const QString &url)
    {
        Pg pg(url);
        return {pg.value("SELECT count(*) FROM trigger_outbox").toLongLong(),
                pg.value("SELECT count(*) FROM trigger_outbox WHERE trigger IN ('rollupOffers', 'rebuildReportRollups')").toLongLong(),
                pg.value("SELECT count(*) FROM documents d JOIN document_collections c ON c.id = d.coll"
                         " WHERE c.path = 'companies/c2/modular_tank/root/report_rollup_queue'").toLongLong()};
    }

    // With KORVALINE_BENCH_PG_STATEMENTS=1: the statements that cost PostgreSQL the most time since
    // the last report, over every database of the cluster; then the counts start again.
    bool statementReport()
    {
        if (!statements_)
            return true;
        Pg pg(pgUrl_);
        const std::optional<QStringList> rows = pg.run(
            "SELECT format('%s ms in %s calls (%s us each, %s rows): %s', round(total_exec_time::numeric, 0), calls,"
            " round((total_exec_time * 1000 / calls)::numeric, 1), rows, left(regexp_replace(query, '\\s+', ' ', 'g'), 220))"
            " FROM pg_stat_statements ORDER BY total_exec_time DESC LIMIT 20",
            {});
        say(QStringLiteral("   PostgreSQL's statements by their time:"));
        for (const QString &row : rows.value_or(QStringList()))
            say(QStringLiteral("      ") + row);
        pg.exec("SELECT pg_stat_statements_reset()");
        return true;
    }

    // 6. The server's memory after a burst of the largest requests it takes.
    bool memory()
    {
        say(QString());
        say(QStringLiteral("6. Memory: %1 clients each commit one request of %2 documents of %3 characters (just under 16 MiB) at once; "
                           "the server's resident memory before, right after and %4 s later")
                .arg(kLargeRequests)
                .arg(kLargeRequestDocuments)
                .arg(kLargeDocumentChars)
                .arg(kIdleSecondsAfterLargeRequests));
        const std::vector<Lane *> lanes(members_.begin(), members_.begin() + kLargeRequests);
        // Settled first, as an idle server is: what the start-up and the members' sign-ins left.
        spin(2000);
        const double idle = statusMegabytes(pid_, "VmRSS");
        std::vector<QString> requests;
        for (int client = 0; client < kLargeRequests; ++client) {
            std::vector<cloud::Mutation> documents;
            for (int d = 0; d < kLargeRequestDocuments; ++d) {
                documents.push_back(setDocument(QStringLiteral("%1/large-%2-%3").arg(kWritten).arg(client).arg(d),
                                                {{"client", client}, {"body", QString(kLargeDocumentChars, QLatin1Char('x'))}}));
            }
            QJsonObject request{{QStringLiteral("op"), QString::fromLatin1(wire::kOpCommit)},
                                {QStringLiteral("commitId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations(documents)},
                                {QStringLiteral("id"), 0}};
            requests.push_back(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)).replace(QStringLiteral("\"id\":0"), QStringLiteral("\"id\":%1")));
        }
        say(QStringLiteral("   one request: %1 MiB of JSON").arg(double(requests.front().toUtf8().size()) / (1024.0 * 1024.0), 0, 'f', 2));
        std::atomic<int> answered{0};
        std::atomic<int> failed{0};
        const qint64 started = nowNs();
        for (int client = 0; client < kLargeRequests; ++client) {
            Lane *lane = lanes[size_t(client)];
            on(lane, [lane, text = requests[size_t(client)], &answered, &failed] {
                lane->requestText(text, [&answered, &failed](const QString &reply, bool ok) {
                    if (!ok && failed.fetch_add(1) == 0)
                        say(QStringLiteral("a large request failed: ") + reply.left(300));
                    ++answered;
                });
            });
        }
        requests.clear();
        waitFor([&] { return answered == kLargeRequests; }, 600000);
        if (answered != kLargeRequests || failed > 0)
            return fail(QStringLiteral("%1 of %2 large requests answered, %3 failed").arg(answered.load()).arg(kLargeRequests).arg(failed.load()));
        const double burst = double(nowNs() - started) / 1e6;
        const double after = statusMegabytes(pid_, "VmRSS");
        const double peak = statusMegabytes(pid_, "VmHWM");
        spin(qint64(kIdleSecondsAfterLargeRequests) * 1000);
        const double rested = statusMegabytes(pid_, "VmRSS");
        say(QStringLiteral("   resident memory: idle %1 MB; peak %2 MB; right after the %3 answers (%4 ms) %5 MB; %6 s later %7 MB = %8x the idle server (target <= 1.5x)")
                .arg(idle, 0, 'f', 1)
                .arg(peak, 0, 'f', 1)
                .arg(kLargeRequests)
                .arg(burst, 0, 'f', 0)
                .arg(after, 0, 'f', 1)
                .arg(kIdleSecondsAfterLargeRequests)
                .arg(rested, 0, 'f', 1)
                .arg(rested / std::max(idle, 0.1), 0, 'f', 2));
        return true;
    }

    QTemporaryDir folder_;
    std::unique_ptr<testsupport::KorvalineServerProcess> server_;
    qint64 pid_ = 0;
    QString pgUrl_;
    int seconds_ = 4;
    int threads_ = 8;
    bool statements_ = false;
    bool postgresOnly_ = false;
    std::unique_ptr<Crew> crew_;
    std::vector<QString> tokens_;
    std::vector<Lane *> members_;
    QTemporaryDir postgresFolder_;
    std::unique_ptr<testsupport::KorvalineServerProcess> postgresServer_;
    qint64 postgresPid_ = 0;
    std::unique_ptr<Crew> postgresCrew_;
    std::vector<Lane *> postgresMembers_;
    QString postgresStorageUrl_;
};

} // namespace

int main(int argc, char *argv[])
{
    // The driving threads run Qt's plain poll loop rather than its GLib one, which spends more of
    // each turn in GLib's bookkeeping than a lane's request and reply cost: the clients stay as
    // lean as the anchor's libpq ones. Chosen before any loop starts.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    QStringList parts = application.arguments();
    parts.removeFirst();
    Run run;
    return run.main(parts);
}
