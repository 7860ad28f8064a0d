/*
 * Turns an engine name into an open document engine or account store. The embedded name leads
 * straight to SqliteDocumentEngine or AuthStore; another name is looked up in a process-wide table
 * behind a mutex, which registerEngine fills, so an engine has to be registered before it is asked
 * for. The overloads that take DeploymentSettings narrow the options and pass on to those that
 * take a name and a location.
 */
#include "cloud/storage_factory.h"

#include "cloud/accounts/auth_store.h"
#include "cloud/deployment_settings.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/sqlite_document_engine.h"

#include <QMutex>

#include <map>

namespace cloud {

namespace {

bool isEmbedded(const QString &engine)
{
    return engine.compare(QLatin1String(StorageFactory::kEmbeddedEngine), Qt::CaseInsensitive) == 0;
}

struct Registered {
    QMutex mutex;
    std::map<QString, StorageFactory::Engine> engines; // by lower-case name
};

Registered &registered()
{
    static Registered instance;
    return instance;
}

// Returns a copy, and the lock ends with the call. The engine's functions then run without it, and
// unknownEngine can lock the same non-recursive mutex again through knownEngines.
std::optional<StorageFactory::Engine> registeredEngine(const QString &engine)
{
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    const auto found = r.engines.find(engine.toLower());
    if (found == r.engines.end())
        return std::nullopt;
    return found->second;
}

[[noreturn]] void unknownEngine(const QString &engine)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the engine name stays
    // as it is.
    throw BackEndException(documents::kPlugin, codes::kUnavailable,
                            QStringLiteral("The storage engine \"%1\" (KORVALINE_BACKEND_ENGINE) is not available in this build, "
                                           "which has: %2.")
                                .arg(engine, StorageFactory::knownEngines().join(QStringLiteral(", "))));
}

StoreFile::Options deploymentOptions(const DeploymentSettings &deployment, StoreFile::Options options)
{
    // The deployment can only withdraw the permission: a caller that passed false keeps false.
    options.mayCreateFolder = options.mayCreateFolder && deployment.createDatabaseFolder;
    return options;
}

} // namespace

QStringList StorageFactory::knownEngines()
{
    QStringList names{QString::fromLatin1(kEmbeddedEngine)};
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    for (const auto &entry : r.engines)
        names << entry.first;
    return names;
}

void StorageFactory::registerEngine(const QString &name, Engine engine)
{
    // Dropped without an error in any casing, such as "SQLite". The lookups test for the embedded
    // name first, so an entry under it would never be used, yet knownEngines would list the name
    // twice.
    if (isEmbedded(name))
        return;
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    r.engines[name.toLower()] = std::move(engine);
}

std::unique_ptr<DocumentEngine> StorageFactory::documentEngine(const QString &engine, const QString &location,
                                                               const StoreFile::Options &options)
{
    if (!isEmbedded(engine)) {
        const std::optional<Engine> other = registeredEngine(engine);
        // An engine may be registered with only one of its two functions. An empty one counts as
        // unavailable here, since calling it would throw std::bad_function_call instead.
        if (!other || !other->documents)
            unknownEngine(engine);
        return other->documents(location, options);
    }
    return std::make_unique<SqliteDocumentEngine>(location, options);
}

std::unique_ptr<DocumentEngine> StorageFactory::documentEngine(const DeploymentSettings &deployment,
                                                               const StoreFile::Options &options)
{
    return documentEngine(deployment.backendEngine, deployment.databasePath, deploymentOptions(deployment, options));
}

std::shared_ptr<AccountStore> StorageFactory::accountStore(const QString &engine, const QString &location,
                                                           const StoreFile::Options &options)
{
    if (!isEmbedded(engine)) {
        const std::optional<Engine> other = registeredEngine(engine);
        if (!other || !other->accounts)
            unknownEngine(engine);
        return other->accounts(location, options);
    }
    return AuthStore::open(location, options);
}

std::shared_ptr<AccountStore> StorageFactory::accountStore(const DeploymentSettings &deployment,
                                                           const StoreFile::Options &options)
{
    return accountStore(deployment.backendEngine, deployment.databasePath, deploymentOptions(deployment, options));
}

} // namespace cloud
