// How soon the firm's computers work again after korvaline-server restarts: two clients signed
// in to a real server on a loopback port; the server is killed (as a crash or a power cut ends
// it) and started again on the same port, and each client, left to its own reconnection, writes
// as soon as its connection is back. Prints per client how long after the server was listening
// again (and after it went away) the write was saved. Run by scripts/measure_reconnect.sh.
#include "tests/support/korvaline_server_process.h"
#include "tests/support/scratch_area.h"
#include "bench/support/await_task.h"

#include "cloud/backend/back_end.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/accounts/auth_operator.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/deployment_settings.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_store.h"
#include "cloud/remote/backend_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace cloud;
using bench::await;

namespace {

const QString kCompany = QStringLiteral("measure_firm");

struct Computer {
    std::shared_ptr<BackEnd> core;
    std::shared_ptr<BackEndSession> app;
    qint64 wroteAtMs = -1;
    bool writing = false;
};

std::shared_ptr<BackEndSession> signedInApp(const DeploymentSettings &settings, const QString &uid, std::vector<std::shared_ptr<BackEnd>> &cores)
{
    const std::shared_ptr<AuthStore> accounts = AuthStore::open(settings.databasePath);
    const QString token = AuthOperator(accounts).createCustomToken(uid);
    DocumentStore operatorStore = DocumentStore::openUnchecked(settings.databasePath);
    await(operatorStore.doc(QStringLiteral("global_users/") + uid).set({{QStringLiteral("companyId"), kCompany}, {QStringLiteral("isActive"), true}}));
    // A manager of the firm, who writes its scratch area.
    await(operatorStore.doc(QStringLiteral("companies/%1/users/%2").arg(kCompany, uid)).set({{QStringLiteral("id"), uid}, {QStringLiteral("isManager"), true}}));
    auto core = std::make_shared<BackEnd>(settings);
    cores.push_back(core);
    auto app = await(core->initializeApp(FirebaseOptions::fromDeploymentSettings(settings)));
    await(app->auth()->signInWithCustomToken(token));
    return app;
}

// Not a coroutine itself: GCC 12 cannot compile the braced fields inside one.
QCoro::Task<void> writeOnce(const DocumentStore &db, const QString &id)
{
    return db.doc(testsupport::scratchCollection(kCompany, QStringLiteral("reconnect")) + QLatin1Char('/') + id)
        .set({{QStringLiteral("after"), QStringLiteral("restart")}});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
#ifndef KORVALINE_SERVER_EXECUTABLE
    std::fprintf(stderr, "this build has no korvaline-server\n");
    return 1;
#else
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    testsupport::KorvalineServerProcess server(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), dir.path());
    if (!server.init() || !server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    DeploymentSettings settings = DeploymentSettings::fromEnvironment(QProcessEnvironment());
    settings.databasePath = server.databasePath();
    settings.outboxDir = dir.filePath(QStringLiteral("outbox"));
    testsupport::pointAtServer(settings, server.url(), server.fingerprint());

    std::vector<std::shared_ptr<BackEnd>> cores;
    std::vector<Computer> computers(2);
    for (size_t i = 0; i < computers.size(); ++i) {
        computers[i].app = signedInApp(settings, QStringLiteral("computer-%1").arg(i + 1), cores);
        await(writeOnce(computers[i].app->documents(), QStringLiteral("before-%1").arg(i + 1)));
    }

    for (int round = 1; round <= rounds; ++round) {
        QElapsedTimer sinceKill;
        server.kill();
        sinceKill.start();
        // Each client has noticed the loss before the server comes back.
        testsupport::waitUntil([&] {
            for (const Computer &c : computers) {
                if (!c.app->connection()->isReconnecting())
                    return false;
            }
            return true;
        });
        const qint64 downMs = sinceKill.elapsed();
        if (!server.start()) {
            std::fprintf(stderr, "%s\n", qPrintable(server.error()));
            return 1;
        }
        const qint64 listeningAtMs = sinceKill.elapsed();
        for (Computer &c : computers) {
            c.wroteAtMs = -1;
            c.writing = false;
        }
        // Nobody touches a client until its own connection is back: this measures the
        // reconnection, not a retry by the user.
        const bool allWrote = testsupport::waitUntil([&] {
            bool done = true;
            for (size_t i = 0; i < computers.size(); ++i) {
                Computer &c = computers[i];
                if (c.wroteAtMs < 0 && !c.writing && c.app->connection()->isReady()) {
                    c.writing = true;
                    [](Computer *computer, DocumentStore db, QString id, QElapsedTimer *clock) -> QCoro::Task<void> {
                        try {
                            co_await writeOnce(db, id);
                            computer->wroteAtMs = clock->elapsed();
                        } catch (const BackEndException &) {
                            computer->writing = false; // lost again: waits for the next connection
                        }
                    }(&c, c.app->documents(), QStringLiteral("round-%1-%2").arg(round).arg(i + 1), &sinceKill);
                }
                done = done && c.wroteAtMs >= 0;
            }
            return done;
        });
        if (!allWrote) {
            std::fprintf(stderr, "a client never wrote again\n");
            return 1;
        }
        std::printf("round %d: both clients saw the server go within %.2f s; it was listening again %.2f s after it went away\n", round, double(downMs) / 1000.0,
                    double(listeningAtMs) / 1000.0);
        for (size_t i = 0; i < computers.size(); ++i) {
            std::printf("  client %zu wrote again %.3f s after the server was listening (%.3f s after it went away)\n", i + 1,
                        double(computers[i].wroteAtMs - listeningAtMs) / 1000.0, double(computers[i].wroteAtMs) / 1000.0);
        }
        std::fflush(stdout);
    }
    computers.clear();
    cores.clear();
    return 0;
#endif
}
