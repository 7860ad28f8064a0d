#pragma once

#include "cloud/cloud_export.h"
#include "cloud/store_file.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace cloud {

class AccountStore;
class DocumentEngine;
struct DeploymentSettings;

// The one place that knows which storage engines exist. Everything above asks it for the
// document engine and the account store of an engine name and a location ("sqlite" and a
// database file today), so another engine is added here and nowhere else. An engine name this
// build does not know fails "unavailable", naming it.
class KORVALINE_CLOUD_EXPORT StorageFactory {
public:
    // The engine that runs with no set-up: one database file on this computer.
    static constexpr const char *kEmbeddedEngine = "sqlite";

    static QStringList knownEngines();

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
