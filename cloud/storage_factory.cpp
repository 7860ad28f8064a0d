#include "cloud/storage_factory.h"

#include "cloud/accounts/auth_store.h"
#include "cloud/deployment_settings.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/sqlite_document_engine.h"

namespace cloud {

namespace {

bool isEmbedded(const QString &engine)
{
    return engine.compare(QLatin1String(StorageFactory::kEmbeddedEngine), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void unknownEngine(const QString &engine)
{
    throw BackEndException(documents::kPlugin, codes::kUnavailable,
                            QStringLiteral("The storage engine \"%1\" (KORVALINE_BACKEND_ENGINE) is not available in this build, "
                                           "which has: %2.")
                                .arg(engine, StorageFactory::knownEngines().join(QStringLiteral(", "))));
}

StoreFile::Options deploymentOptions(const DeploymentSettings &deployment, StoreFile::Options options)
{
    options.mayCreateFolder = options.mayCreateFolder && deployment.createDatabaseFolder;
    return options;
}

} // namespace

QStringList StorageFactory::knownEngines()
{
    return {QString::fromLatin1(kEmbeddedEngine)};
}

std::unique_ptr<DocumentEngine> StorageFactory::documentEngine(const QString &engine, const QString &location,
                                                               const StoreFile::Options &options)
{
    if (!isEmbedded(engine))
        unknownEngine(engine);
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
    if (!isEmbedded(engine))
        unknownEngine(engine);
    return AuthStore::open(location, options);
}

std::shared_ptr<AccountStore> StorageFactory::accountStore(const DeploymentSettings &deployment,
                                                           const StoreFile::Options &options)
{
    return accountStore(deployment.backendEngine, deployment.databasePath, deploymentOptions(deployment, options));
}

} // namespace cloud
