#pragma once

#include "cloud/cloud_export.h"
#include "cloud/store_file.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace cloud {

class AccountStore;
class DocumentEngine;
struct DeploymentSettings;

// The one place that knows which storage engines exist. Everything above asks it for the
// document engine and the account store of an engine name and a location ("sqlite" and a
// database file, or "postgresql" and a connection string), so another engine is added here and
// nowhere else. The embedded engine is built in; an engine whose client library only the server
// needs registers itself from that library (`registerEngine`), so the desktop program never
// loads it. An engine name this process does not know fails "unavailable", naming it.
class KORVALINE_CLOUD_EXPORT StorageFactory {
public:
    // The engine that runs with no set-up: one database file on this computer.
    static constexpr const char *kEmbeddedEngine = "sqlite";

    static QStringList knownEngines();

    struct Engine {
        std::function<std::unique_ptr<DocumentEngine>(const QString &location, const StoreFile::Options &options)> documents;
        std::function<std::shared_ptr<AccountStore>(const QString &location, const StoreFile::Options &options)> accounts;
    };
    // Makes `name` (compared without case) known to this process. Registering a name again
    // replaces the earlier one; the embedded engine cannot be replaced.
    static void registerEngine(const QString &name, Engine engine);

    // Opens (or lays out) the documents at `location`. Fails as the engine does when the store
    // cannot be used (StoreFileException for a file, naming it).
    static std::unique_ptr<DocumentEngine> documentEngine(const QString &engine, const QString &location,
                                                          const StoreFile::Options &options = {});
    // The engine and location of the deployment; a folder is made only where the deployment
    // allows it.
    static std::unique_ptr<DocumentEngine> documentEngine(const DeploymentSettings &deployment,
                                                          const StoreFile::Options &options = {});

    // The accounts kept beside those documents. Open the documents first where the store may be
    // new: they lay it out.
    static std::shared_ptr<AccountStore> accountStore(const QString &engine, const QString &location,
                                                      const StoreFile::Options &options = {});
    static std::shared_ptr<AccountStore> accountStore(const DeploymentSettings &deployment,
                                                      const StoreFile::Options &options = {});
};

} // namespace cloud
