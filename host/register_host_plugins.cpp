/*
 * Connects the program's plugins to an engine, each through the registrar the engine returns for
 * that plugin's name. HostWindow calls it once the view controller has given both an engine and a
 * view, before that view becomes the window's child.
 */
#include "host/register_host_plugins.h"

#include "engine/engine.h"
#include "plugins/cloud_firestore/cloud_firestore_plugin.h"
#include "plugins/cloud_functions/cloud_functions_plugin.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/file_picker/file_picker_plugin.h"
#include "plugins/firebase_auth/firebase_auth_plugin.h"
#include "plugins/firebase_core/firebase_core_plugin.h"
#include "plugins/secure_storage/secure_storage.h"
#include "plugins/share/share_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

namespace host {

// `engine` must not be null: it is used at once, and HostWindow::OnCreated checks it beforehand.
// The pointer is not stored here, so ownership stays with the view controller.
void RegisterHostPlugins(engine::Engine *engine)
{
    RegisterCloudFirestorePlugin(engine->registrarForPlugin(QStringLiteral("CloudFirestorePlugin")));
    RegisterCloudFunctionsPlugin(engine->registrarForPlugin(QStringLiteral("CloudFunctionsPlugin")));
    RegisterConnectivityPlugin(engine->registrarForPlugin(QStringLiteral("ConnectivityPlugin")));
    RegisterFilePickerPlugin(engine->registrarForPlugin(QStringLiteral("FilePickerPlugin")));
    RegisterFirebaseAuthPlugin(engine->registrarForPlugin(QStringLiteral("FirebaseAuthPlugin")));
    RegisterFirebaseCorePlugin(engine->registrarForPlugin(QStringLiteral("FirebaseCorePlugin")));
    RegisterSecureStoragePlugin(engine->registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    RegisterSharePlugin(engine->registrarForPlugin(QStringLiteral("SharePlugin")));
    RegisterUrlLauncherPlugin(engine->registrarForPlugin(QStringLiteral("UrlLauncherPlugin")));
}

} // namespace host
