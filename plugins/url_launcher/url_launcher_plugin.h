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
    // A local file opens only when some application takes its type; false otherwise, rather
    // than a success that opens nothing.
    bool launch(const QUrl &url) override;

    // Whether the desktop names an application for the type of the file at `path`.
    static bool hasApplicationFor(const QString &path);

private:
    static constexpr int kQueryLimitMs = 5000;
};

} // namespace plugins

extern "C" KORVALINE_URL_LAUNCHER_PLUGIN_EXPORT void RegisterUrlLauncherPlugin(engine::PluginRegistrar *registrar);
