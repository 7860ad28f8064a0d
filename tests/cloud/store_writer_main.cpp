// A second process for the store tests: writes to a database file while a test watches it.
//   cloud_store_writer <file> single <document path>   one write, then exit
//   cloud_store_writer <file> batches                   batches of 200 writes until killed;
//                                                        prints "ready" after the fifth
//   cloud_store_writer remote <url> <fingerprint> <email> <password> <firm> <writer> <acked>
//       signs in to a korvaline-server and commits batches (a marker document of its own and
//       an increment of the firm's shared counter) until <acked> of them were acknowledged,
//       printing one line per attempt: "acked <id>", "notsaved <id>" (told they did not land)
//       or "unknown <id>" (no answer either way)
#include "cloud/backend/back_end.h"
#include "cloud/accounts/account_client.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/set_options.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace cloud;

namespace {

constexpr int kWritesPerBatch = 200;

void runTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr &out) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            out = std::current_exception();
        }
    }(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

void say(const QString &line)
{
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

int runRemote(const QStringList &args)
{
    DeploymentSettings settings = DeploymentSettings::fromEnvironment(QProcessEnvironment());
    settings.backendUrl = args.at(2);
    settings.backendCertSha256 = args.at(3);
    auto core = std::make_shared<BackEnd>(settings);
    const std::shared_ptr<BackEndSession> app = QCoro::waitFor(core->initializeApp(FirebaseOptions::fromDeploymentSettings(settings)));
    QCoro::waitFor(app->auth()->signInWithEmailAndPassword(args.at(4), args.at(5)));
    DocumentStore db = app->documents();
    const QString items = QStringLiteral("companies/%1/modular_tank/root/scratch/").arg(args.at(6));
    const QString writer = args.at(7);
    const int wanted = args.at(8).toInt();
    int acked = 0;
    for (int attempt = 0; acked < wanted; ++attempt) {
        const QString id = QStringLiteral("m-%1-%2").arg(writer).arg(attempt);
        WriteBatch batch = db.batch();
        batch.set(db.doc(items + id), {{"writer", writer}, {"attempt", attempt}});
        batch.set(db.doc(items + QStringLiteral("counter")), {{"n", FieldValue::increment(1)}}, SetOptions::merge());
        try {
            runTask(batch.commit());
            ++acked;
            say(QStringLiteral("acked ") + id);
        } catch (const BackEndException &e) {
            // Only a commit the server said did not land is "not saved"; the rest stay open.
            say((e.message().contains(QStringLiteral("were not saved")) ? QStringLiteral("notsaved ") : QStringLiteral("unknown ")) + id
                + QLatin1Char(' ') + e.code() + QLatin1Char(' ') + e.message().simplified());
            // The event loop turns meanwhile, so the connection can come back.
            QEventLoop pause;
            QTimer::singleShot(50, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }
    return 0;
}

int run(const QStringList &args)
{
    if (args.size() > 1 && args.at(1) == QLatin1String("remote"))
        return runRemote(args);
    DocumentStore db = DocumentStore::openUnchecked(args.at(1));
    const auto commit = [](QCoro::Task<> task) {
        std::exception_ptr error;
        QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr &out) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                out = std::current_exception();
            }
        }(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    };
    if (args.at(2) == QLatin1String("single")) {
        commit(db.doc(args.at(3)).set({{"n", 2}, {"writer", "other process"}}));
        return 0;
    }
    for (qint64 batchNo = 0;; ++batchNo) {
        WriteBatch batch = db.batch();
        for (int i = 0; i < kWritesPerBatch; ++i) {
            batch.set(db.doc(QStringLiteral("stream/b%1-%2").arg(batchNo).arg(i)),
                      {{"batch", batchNo}, {"i", i}, {"payload", QString(64, QLatin1Char('x'))}});
        }
        commit(batch.commit());
        if (batchNo == 4) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const BackEndException &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
