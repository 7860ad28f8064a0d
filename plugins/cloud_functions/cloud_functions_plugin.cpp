/*
 * Serves a cloud::FunctionsProvider, built on cloud::BackEnd::shared(), under the functions
 * channel name. The registrar must not be null, as nothing checks it.
 */
#include "plugins/cloud_functions/cloud_functions_plugin.h"

#include "cloud/backend/back_end.h"
#include "cloud/backend/functions_provider.h"
#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

void RegisterCloudFunctionsPlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<cloud::FunctionsProvider>(
        QString::fromLatin1(plugins::channels::kCloudFunctions),
        std::make_shared<cloud::FunctionsProvider>(cloud::BackEnd::shared()));
}
