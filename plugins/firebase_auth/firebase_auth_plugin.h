/*
 * Declares the function that sets up account persistence and serves the account channel.
 */
#pragma once

namespace engine {
class PluginRegistrar;
}

void RegisterFirebaseAuthPlugin(engine::PluginRegistrar *registrar);
