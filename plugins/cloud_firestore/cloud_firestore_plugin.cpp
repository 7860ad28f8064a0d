/*
 * Serves a cloud::DocumentStoreProvider, built on cloud::BackEnd::shared(), under the Firestore
 * channel name. The registrar is used unchecked, so it must not be null.
 */
#include "plugins/cloud_firestore/cloud_firestore_plugin.h"

#include "cloud/backend/back_end.h"
#include "cloud/backend/document_store_provider.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

void RegisterCloudFirestorePlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<cloud::DocumentStoreProvider>(
        QString::fromLatin1(plugins::channels::kCloudFirestore),
        std::make_shared<cloud::DocumentStoreProvider>(cloud::BackEnd::shared()));
}
