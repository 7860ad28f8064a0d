// A firm's office on one back end: 100 computers each holding a listener on the same list while
// one of them writes. Measured in both modes in one run, so the two sit side by side:
//   - commit-to-listener latency: from the start of a commit until each of the 100 listeners
//     holds it (p50 and p99 over every delivery), and
//   - writes per second: commits one after another while the 100 listeners follow.
// Embedded: one process on its SQLite file with the 100 listeners on its one app (a single
// computer is all the embedded mode serves). Server: a real korvaline-server on a loopback port,
// 100 clients each on its own connection, signed in as 100 members of the firm.
// BM_PacedFanOut: the server alone, one writer at a steady 20 writes/s and 50 or 200 listening
// clients, each on its own connection: p50, p95 and p99 from the start of a commit until each
// listener holds it.
#include "tests/support/korvaline_server_process.h"
#include "bench/support/await_task.h"

#include "cloud/backend/back_end.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/accounts/auth_operator.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/deployment_settings.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace cloud;
using bench::await;

namespace {

constexpr int kClients = 100;
const QString kCompany = QStringLiteral("bench_firm");

enum Mode : int { Embedded = 0, Server = 1 };

double percentile(std::vector<qint64> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size())));
    return double(values[index]);
}

// The back end in one mode with its 100 listeners on the list of "tasks"; the first app writes.
class Office {
public:
    explicit Office(Mode mode, int clients = kClients)
        : clients_(clients)
    {
        settings_ = DeploymentSettings::fromEnvironment(QProcessEnvironment());
        settings_.databasePath = dir_.filePath(QStringLiteral("korvaline.sqlite3"));
        settings_.outboxDir = dir_.filePath(QStringLiteral("outbox"));
        if (mode == Server && !startServer())
            return;
        const int apps = mode == Server ? clients_ : 1;
        for (int i = 0; i < apps; ++i)
            apps_.push_back(signedInApp(QStringLiteral("bench-user-%1").arg(i)));
        for (int i = 0; i < clients_; ++i)
            listen(apps_[size_t(i) % apps_.size()]->documents());
        if (!waitFor([this] { return std::all_of(seen_.begin(), seen_.end(), [](qint64 n) { return n == 0; }) && ready_ == clients_; }) && !error_)
            error_ = "the listeners never delivered their first snapshot";
    }
    ~Office()
    {
        registrations_.clear();
        apps_.clear();
        cores_.clear();
    }

    const char *error() const { return error_; }

    // Writes round `n` and returns when every listener holds it, with each one's delay.
    void writeAndWait(qint64 n, std::vector<qint64> &delaysNs)
    {
        round_ = n;
        clock_.start();
        await(writer().doc(QStringLiteral("task-%1").arg(n % 50)).set({{QStringLiteral("round"), n}}));
        if (!waitFor([this, n] { return std::all_of(seen_.begin(), seen_.end(), [n](qint64 s) { return s >= n; }); }))
            error_ = "a listener missed a write";
        delaysNs.insert(delaysNs.end(), delays_.begin(), delays_.end());
    }

    void write(qint64 n) { await(writer().doc(QStringLiteral("task-%1").arg(n % 50)).set({{QStringLiteral("round"), n}})); }

    // A writer at a steady pace, whatever the listeners do: round n starts `intervalMs` after
    // round n - 1 was due (at once when its commit answered late). Every listener's delay to each
    // round, from the start of that round's commit to the listener holding it, goes to `delaysNs`.
    void writePaced(qint64 rounds, qint64 intervalMs, std::vector<qint64> &delaysNs)
    {
        paced_ = &delaysNs;
        roundStarts_.assign(size_t(rounds + 1), -1);
        pacedBase_ = seen_.empty() ? 0 : *std::min_element(seen_.begin(), seen_.end());
        clock_.start();
        for (qint64 r = 1; r <= rounds && !error_; ++r) {
            const qint64 due = (r - 1) * intervalMs;
            waitFor([this, due] { return clock_.elapsed() >= due; });
            roundStarts_[size_t(r)] = clock_.nsecsElapsed();
            write(pacedBase_ + r);
        }
        if (!catchUp(pacedBase_ + rounds))
            error_ = "a listener missed a write";
        paced_ = nullptr;
    }
    bool catchUp(qint64 n)
    {
        return waitFor([this, n] { return std::all_of(seen_.begin(), seen_.end(), [n](qint64 s) { return s >= n; }); });
    }

private:
    CollectionReference writer() const { return apps_.front()->documents().collection(tasksPath()); }
    // A collection of the firm that every member lists and its managers write, with fields of the
    // bench's choosing (tests/support/scratch_area.h).
    static QString tasksPath() { return QStringLiteral("companies/%1/modular_tank/root/scratch").arg(kCompany); }

    bool startServer()
    {
#ifdef KORVALINE_SERVER_EXECUTABLE
        server_ = std::make_unique<testsupport::KorvalineServerProcess>(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), dir_.path());
        if (!server_->init() || !server_->start()) {
            errorText_ = server_->error().toStdString();
            error_ = errorText_.c_str();
            return false;
        }
        settings_.databasePath = server_->databasePath();
        if (!testsupport::pointAtServer(settings_, server_->url(), server_->fingerprint())) {
            error_ = "this build's client cannot be pointed at a server";
            return false;
        }
        return true;
#else
        error_ = "this build has no korvaline-server";
        return false;
#endif
    }

    // A member of the firm signed in with an operator's token: no password hashing in the set-up.
    std::shared_ptr<BackEndSession> signedInApp(const QString &uid)
    {
        const std::shared_ptr<AuthStore> accounts = AuthStore::open(settings_.databasePath);
        const QString token = AuthOperator(accounts).createCustomToken(uid);
        DocumentStore operatorStore = DocumentStore::openUnchecked(settings_.databasePath);
        await(operatorStore.doc(QStringLiteral("global_users/") + uid).set({{QStringLiteral("companyId"), kCompany}, {QStringLiteral("isActive"), true}}));
        // The writer (the first app) manages the firm; the others are members.
        await(operatorStore.doc(QStringLiteral("companies/%1/users/%2").arg(kCompany, uid)).set({{QStringLiteral("isManager"), apps_.empty()}}));
        auto core = std::make_shared<BackEnd>(settings_);
        cores_.push_back(core);
        auto app = await(core->initializeApp(FirebaseOptions::fromDeploymentSettings(settings_)));
        await(app->auth()->signInWithCustomToken(token));
        return app;
    }

    void listen(const DocumentStore &db)
    {
        const size_t index = seen_.size();
        seen_.push_back(-1);
        delays_.push_back(0);
        registrations_.push_back(db.collection(tasksPath()).addSnapshotListener(
            [this, index](const QuerySnapshot &snapshot) {
                if (seen_[index] < 0)
                    ++ready_;
                // Rounds only grow, so the newest is among what changed (everything, the first
                // time): looking at the whole list would time the benchmark's own reading.
                qint64 newest = std::max<qint64>(seen_[index], 0);
                for (const DocumentChange &change : snapshot.docChanges())
                    newest = std::max(newest, change.document().get(QStringLiteral("round")).toInteger());
                if (newest >= round_ && seen_[index] < round_)
                    delays_[index] = clock_.nsecsElapsed();
                if (paced_) {
                    const qint64 now = clock_.nsecsElapsed();
                    for (qint64 r = std::max<qint64>(seen_[index] + 1, pacedBase_ + 1); r <= newest; ++r) {
                        const size_t at = size_t(r - pacedBase_);
                        if (at < roundStarts_.size() && roundStarts_[at] >= 0)
                            paced_->push_back(now - roundStarts_[at]);
                    }
                }
                seen_[index] = std::max(seen_[index], newest);
            },
            [this](const BackEndException &e) {
                errorText_ = "a listener failed: " + e.code().toStdString() + " " + e.message().toStdString();
                error_ = errorText_.c_str();
            }));
    }

    bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer limit;
        limit.start();
        while (!done() && !error_) {
            if (limit.elapsed() > 120000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return !error_;
    }

    QTemporaryDir dir_;
    DeploymentSettings settings_;
    std::unique_ptr<testsupport::KorvalineServerProcess> server_;
    std::vector<std::shared_ptr<BackEnd>> cores_;
    std::vector<std::shared_ptr<BackEndSession>> apps_;
    std::vector<ListenerRegistration> registrations_;
    std::vector<qint64> seen_;
    std::vector<qint64> delays_;
    int clients_;
    int ready_ = 0;
    qint64 round_ = 0;
    std::vector<qint64> *paced_ = nullptr;
    std::vector<qint64> roundStarts_;
    qint64 pacedBase_ = 0;
    QElapsedTimer clock_;
    const char *error_ = nullptr;
    std::string errorText_;
};

const char *modeLabel(const benchmark::State &state) { return state.range(0) == Server ? "server" : "embedded"; }

void BM_CommitToListeners(benchmark::State &state)
{
    state.SetLabel(modeLabel(state));
    Office office(Mode(state.range(0)));
    if (office.error()) {
        state.SkipWithError(office.error());
        return;
    }
    std::vector<qint64> delays;
    QElapsedTimer timer;
    qint64 n = 0;
    for (auto _ : state) {
        timer.start();
        office.writeAndWait(++n, delays);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (office.error()) {
            state.SkipWithError(office.error());
            return;
        }
    }
    state.counters["p50_us"] = percentile(delays, 0.50) / 1000.0;
    state.counters["p99_us"] = percentile(delays, 0.99) / 1000.0;
    state.counters["listeners"] = kClients;
}
BENCHMARK(BM_CommitToListeners)->Arg(Embedded)->Arg(Server)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Commits back to back; the listeners keep up in the background and must have everything at
// the end, so a fast writer with lost deliveries would not count.
void BM_WritesWhileListening(benchmark::State &state)
{
    state.SetLabel(modeLabel(state));
    Office office(Mode(state.range(0)));
    if (office.error()) {
        state.SkipWithError(office.error());
        return;
    }
    qint64 n = 0;
    for (auto _ : state)
        office.write(++n);
    // Outside the timed loop already.
    if (!office.catchUp(n))
        state.SkipWithError(office.error() ? office.error() : "the listeners never caught up");
    state.counters["writes_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WritesWhileListening)->Arg(Embedded)->Arg(Server)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The firm's office at a steady 20 writes/s with `range(0)` listening clients, each on its own
// connection to a real korvaline-server: from the start of each commit until each listener holds
// it, over every delivery of 100 writes per iteration.
void BM_PacedFanOut(benchmark::State &state)
{
    const int listeners = int(state.range(0));
    state.SetLabel("server");
    Office office(Server, listeners);
    if (office.error()) {
        state.SkipWithError(office.error());
        return;
    }
    std::vector<qint64> delays;
    for (auto _ : state) {
        office.writePaced(100, 50, delays);
        if (office.error()) {
            state.SkipWithError(office.error());
            return;
        }
    }
    state.counters["p50_ms"] = percentile(delays, 0.50) / 1e6;
    state.counters["p95_ms"] = percentile(delays, 0.95) / 1e6;
    state.counters["p99_ms"] = percentile(delays, 0.99) / 1e6;
    state.counters["listeners"] = listeners;
    state.counters["deliveries"] = double(delays.size());
}
BENCHMARK(BM_PacedFanOut)->ArgName("listeners")->Arg(50)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Every client of the office comes from this one address.
    qputenv("KORVALINE_SERVER_MAX_CONNECTIONS_PER_ADDRESS", "1000");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
