#include "plugins/firebase_auth/firebase_auth_plugin.h"

#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"
#include "plugins/firebase_auth/secure_store_auth_persistence.h"

void RegisterFirebaseAuthPlugin(engine::PluginRegistrar *registrar)
{
    engine::ChannelRegistry &channels = registrar->channels();
    const auto core = cloud::BackEnd::shared();
    // Only the default app's account outlives the process; a secondary app (staff account
    // provisioning) signs out after every use and keeps nothing.
    core->setAuthPersistenceFactory(
        [&channels](const QString &appName) -> std::shared_ptr<cloud::AuthPersistence> {
            if (appName != cloud::BackEndSession::kDefaultName)
                return nullptr;
            return std::make_shared<plugins::SecureStoreAuthPersistence>(channels);
        });
    channels.serve<cloud::AccountClientProvider>(QString::fromLatin1(plugins::channels::kFirebaseAuth),
                                                std::make_shared<cloud::AccountClientProvider>(core));
}
