#include "plugins/firebase_auth/firebase_auth_plugin.h"

#include "cloud/app/firebase_auth_provider.h"
#include "cloud/app/firebase_core.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"
#include "plugins/firebase_auth/secure_store_auth_persistence.h"

void RegisterFirebaseAuthPlugin(engine::PluginRegistrar *registrar)
{
    engine::ChannelRegistry &channels = registrar->channels();
    const auto core = cloud::FirebaseCore::shared();
    // Only the default app's account outlives the process; a secondary app (staff account
    // provisioning) signs out after every use and keeps nothing.
    core->setAuthPersistenceFactory(
        [&channels](const QString &appName) -> std::shared_ptr<cloud::AuthPersistence> {
            if (appName != cloud::FirebaseApp::kDefaultName)
                return nullptr;
            return std::make_shared<plugins::SecureStoreAuthPersistence>(channels);
        });
    channels.serve<cloud::FirebaseAuthProvider>(QString::fromLatin1(plugins::channels::kFirebaseAuth),
                                                std::make_shared<cloud::FirebaseAuthProvider>(core));
}
