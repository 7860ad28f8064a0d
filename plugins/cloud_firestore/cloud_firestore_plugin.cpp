#include "plugins/cloud_firestore/cloud_firestore_plugin.h"

#include "cloud/app/firebase_core.h"
#include "cloud/app/firestore_provider.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

void RegisterCloudFirestorePlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<cloud::FirestoreProvider>(
        QString::fromLatin1(plugins::channels::kCloudFirestore),
        std::make_shared<cloud::FirestoreProvider>(cloud::FirebaseCore::shared()));
}
