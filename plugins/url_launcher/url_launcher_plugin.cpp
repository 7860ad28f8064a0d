#include "plugins/url_launcher/url_launcher_plugin.h"

#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

#include <QDesktopServices>

namespace plugins {

bool DesktopUrlLauncher::canLaunch(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    // Only what a person expects to open from a business application: pages, mail, phone calls
    // and local documents; never an arbitrary handler that a crafted link could name.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto"), QStringLiteral("tel"),
                                     QStringLiteral("file")};
    return schemes.contains(url.scheme().toLower());
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    return canLaunch(url) && QDesktopServices::openUrl(url);
}

} // namespace plugins

void RegisterUrlLauncherPlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<plugins::UrlLauncherChannel>(
        QString::fromLatin1(plugins::channels::kUrlLauncher),
        std::make_shared<plugins::DesktopUrlLauncher>());
}
