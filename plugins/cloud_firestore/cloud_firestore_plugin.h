/*
 * Declares the Firestore plugin's registration; a forward declaration of the registrar is enough.
 */
#pragma once

namespace engine {
class PluginRegistrar;
}

void RegisterCloudFirestorePlugin(engine::PluginRegistrar *registrar);
