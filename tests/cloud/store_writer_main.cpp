// A second process for the store tests: writes to a database file while a test watches it.
//   cloud_store_writer <file> single <document path>   one write, then exit
//   cloud_store_writer <file> batches                   batches of 200 writes until killed;
//                                                        prints "ready" after the fifth
#include "cloud/firebase_exception.h"
#include "cloud/firestore/firebase_firestore.h"

#include <QCoreApplication>

#include <cstdio>

using namespace cloud;

namespace {

constexpr int kWritesPerBatch = 200;

int run(const QStringList &args)
{
    FirebaseFirestore db = FirebaseFirestore::openUnchecked(args.at(1));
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
    } catch (const FirebaseException &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
