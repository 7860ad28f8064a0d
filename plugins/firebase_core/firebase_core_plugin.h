/*
 * Declares the function that serves the shared back end on its channel.
 */
#pragma once

namespace engine {
class PluginRegistrar;
}

void RegisterFirebaseCorePlugin(engine::PluginRegistrar *registrar);
