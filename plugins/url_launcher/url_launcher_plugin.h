#pragma once

#include "plugins/api/url_launcher_channel.h"
#include "plugins/url_launcher/url_launcher_export.h"

namespace engine {
class PluginRegistrar;
}

namespace plugins {

class KORVALINE_URL_LAUNCHER_PLUGIN_EXPORT DesktopUrlLauncher : public UrlLauncherChannel {
public:
    bool canLaunch(const QUrl &url) const override;
    bool launch(const QUrl &url) override;
};

} // namespace plugins

extern "C" KORVALINE_URL_LAUNCHER_PLUGIN_EXPORT void RegisterUrlLauncherPlugin(engine::PluginRegistrar *registrar);
