// korvaline-copy-to-postgresql: moves a firm's server from its SQLite database to PostgreSQL.
// The target comes from KORVALINE_DATABASE_URL, the setting the server itself reads, so its
// password never shows in the list of running processes.

#include "tools/store_copy/store_copy.h"

#include "cloud/accounts/account_store.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_engine.h"
#include "cloud/postgres/postgres_connection.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/storage_factory.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvaline-copy-to-postgresql"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString url = qEnvironmentVariable("KORVALINE_DATABASE_URL");
    if (arguments.size() != 1 || arguments.front().startsWith(QLatin1Char('-')) || url.isEmpty()) {
        err() << "Usage: KORVALINE_DATABASE_URL=<connection string> korvaline-copy-to-postgresql <server database file>\n"
                 "Copies the documents, the commit ledger, the pending trigger runs and the accounts of a stopped\n"
                 "korvaline-server's SQLite database into an empty PostgreSQL database.\n"
              << Qt::flush;
        return arguments.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QString source = arguments.front();
    try {
        cloud::registerPostgresStorage();
        out() << "Copying " << source << " to " << cloud::PostgresConnection::redacted(url) << "\n" << Qt::flush;
        // The documents first: opening them lays out the database.
        std::unique_ptr<cloud::DocumentEngine> documents = cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), url);
        std::shared_ptr<cloud::AccountStore> accounts = cloud::StorageFactory::accountStore(QString::fromLatin1(cloud::kPostgresEngine), url);
        storecopy::SqliteStoreCopy copy(source, *documents, *accounts);
        const storecopy::CopyCounts counts = copy.run([](const QString &line) { out() << line << "\n" << Qt::flush; });
        out() << "Copied and checked: " << counts.documents << " documents, " << counts.commitRecords << " commit records, "
              << counts.pendingTriggerRuns << " pending trigger runs, " << counts.accounts << " accounts, " << counts.deletedAccounts
              << " deleted accounts, " << counts.sessions << " sessions, " << counts.actionCodes << " action codes.\n"
              << "The key that signs custom tokens is not in the database: it is " << source
              << "-token.key. Give the servers on PostgreSQL that file (see the README), or custom tokens issued\n"
                 "before the move stop working.\n"
              << Qt::flush;
        return 0;
    } catch (const cloud::BackEndException &e) {
        err() << "korvaline-copy-to-postgresql: " << e.message() << " (" << e.code() << ")\n" << Qt::flush;
        return 1;
    } catch (const std::exception &e) {
        err() << "korvaline-copy-to-postgresql: " << QString::fromUtf8(e.what()) << "\n" << Qt::flush;
        return 1;
    }
}
