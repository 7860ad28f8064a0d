/*
 * Declares the functions plugin's registration, needing just the registrar's forward declaration.
 */
#pragma once

namespace engine {
class PluginRegistrar;
}

void RegisterCloudFunctionsPlugin(engine::PluginRegistrar *registrar);
