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
#include <QFile>
#include <QTextStream>

#include <exception>

namespace {

// A shared, buffered stream; the progress lines flush it themselves so that they appear while the
// copy is still running.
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

// The key that signs custom tokens lives beside the SQLite file, never in a database. Handed to
// the file the servers on PostgreSQL will read, tokens issued before the move keep working.
// Returns the line to print.
QString carrySigningKey(const QString &source)
{
    // For a source "firm.db" the key is "firm.db-token.key", in the same folder.
    const QString from = source + QStringLiteral("-token.key");
    const QString to = qEnvironmentVariable("KORVALINE_SERVER_SIGNING_KEY_FILE");
    // The cases run from nothing to carry, through no target named, to a target that exists, so
    // the copying below starts only for a file that is not there yet. Each outcome is a sentence
    // for the final output, not an error, because the data has already been copied when this runs.
    if (!QFile::exists(from))
        return QStringLiteral("No key for custom tokens beside %1: nothing to carry over.").arg(source);
    if (to.isEmpty()) {
        return QStringLiteral("The key that signs custom tokens is %1. Copy it (owner-only) to the file the servers name in "
                              "KORVALINE_SERVER_SIGNING_KEY_FILE, or custom tokens issued before the move stop working.")
            .arg(from);
    }
    // An existing target is compared byte by byte and never overwritten, as servers may already
    // sign with it. A file that cannot be read counts as different.
    QFile existing(to);
    if (existing.exists()) {
        QFile old(from);
        if (existing.open(QIODevice::ReadOnly) && old.open(QIODevice::ReadOnly) && existing.readAll() == old.readAll())
            return QStringLiteral("The key that signs custom tokens is already in %1.").arg(to);
        return QStringLiteral("%1 holds another key than %2 and was left as it is: custom tokens issued before the move will not "
                              "work unless the servers use %2.")
            .arg(to, from);
    }
    // Made owner-only before a byte of the key is in it.
    QFile target(to);
    QFile key(from);
    // The || chain runs left to right and stops at the first failure, which fixes the order: open
    // the old key, create the new file, restrict its rights, then write. NewOnly makes open fail
    // if the file has appeared since the check above. write returns the bytes accepted, or -1, so
    // a short write counts as a failure too.
    if (!key.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || target.write(key.readAll()) != key.size()
        || !target.flush()) {
        return QStringLiteral("The key that signs custom tokens could not be copied to %1: copy %2 there by hand.").arg(to, from);
    }
    return QStringLiteral("The key that signs custom tokens was copied to %1.").arg(to);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvaline-copy-to-postgresql"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString url = qEnvironmentVariable("KORVALINE_DATABASE_URL");
    // A leading dash is refused, so --help lands here as well; it differs only in ending with exit
    // code 0 instead of 2.
    if (arguments.size() != 1 || arguments.front().startsWith(QLatin1Char('-')) || url.isEmpty()) {
        err() << "Usage: KORVALINE_DATABASE_URL=<connection string> korvaline-copy-to-postgresql <server database file>\n"
                 "Copies the documents, the commit ledger, the pending trigger runs and the accounts of a stopped\n"
                 "korvaline-server's SQLite database into an empty PostgreSQL database.\n"
              << Qt::flush;
        return arguments.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QString source = arguments.front();
    try {
        // Registered first, since the factory below is asked for this engine by name.
        cloud::registerPostgresStorage();
        out() << "Copying " << source << " to " << cloud::PostgresConnection::redacted(url) << "\n" << Qt::flush;
        // The documents first: opening them lays out the database.
        std::unique_ptr<cloud::DocumentEngine> documents = cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), url);
        std::shared_ptr<cloud::AccountStore> accounts = cloud::StorageFactory::accountStore(QString::fromLatin1(cloud::kPostgresEngine), url);
        // Declared after the two stores it works on, so it is destroyed before them.
        storecopy::SqliteStoreCopy copy(source, *documents, *accounts);
        const storecopy::CopyCounts counts = copy.run([](const QString &line) { out() << line << "\n" << Qt::flush; });
        // Reached only when run() has returned, that is, when its checks have passed.
        // carrySigningKey is called within this output, so a failed copy does not touch the
        // signing key, and a key that could not be copied changes the printed line but not the
        // exit code.
        out() << "Copied and checked: " << counts.documents << " documents, " << counts.commitRecords << " commit records, "
              << counts.pendingTriggerRuns << " pending trigger runs, " << counts.accounts << " accounts, " << counts.deletedAccounts
              << " deleted accounts, " << counts.sessions << " sessions, " << counts.actionCodes << " action codes.\n"
              << carrySigningKey(source) << "\n"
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
