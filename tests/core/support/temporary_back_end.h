#pragma once

#include "cloud/backend/back_end.h"
#include "cloud/backend/document_store_provider.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

// The real back end on a database file of its own, served on the same channels the host's
// plugins serve, so the core reaches it exactly as it does in the app. No default app exists
// until the core initialises one.
class TemporaryBackEnd {
public:
    TemporaryBackEnd()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVALINE_DATABASE_PATH"), dir_.filePath(QStringLiteral("store.sqlite3")));
        environment.insert(QStringLiteral("KORVALINE_OUTBOX_DIR"), dir_.filePath(QStringLiteral("outbox")));
        core_ = std::make_shared<cloud::BackEnd>(cloud::DeploymentSettings::fromEnvironment(environment));
        auto &channels = engine::ChannelRegistry::instance();
        channels.serve<cloud::BackEnd>(QString::fromLatin1(plugins::channels::kFirebaseCore), core_);
        channels.serve<cloud::DocumentStoreProvider>(QString::fromLatin1(plugins::channels::kCloudFirestore),
                                                 std::make_shared<cloud::DocumentStoreProvider>(core_));
    }

    ~TemporaryBackEnd()
    {
        auto &channels = engine::ChannelRegistry::instance();
        channels.withdraw(QString::fromLatin1(plugins::channels::kFirebaseCore));
        channels.withdraw(QString::fromLatin1(plugins::channels::kCloudFirestore));
    }

    cloud::BackEnd &core() { return *core_; }

private:
    QTemporaryDir dir_;
    std::shared_ptr<cloud::BackEnd> core_;
};
