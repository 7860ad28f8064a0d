/*
 * Hands addresses to the system through the URL launcher channel and reports whether the launch
 * succeeded. The store, support, privacy and terms calls all end in open(), which checks the
 * address, asks the channel whether it can handle it and only then launches. Page addresses, the
 * app id and the store host are read from the installation settings on each call.
 */
#include "core/services/external_url_launcher_service.h"

#include "core/utils/installation_settings.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/url_launcher_channel.h"

#include <QUrl>
#include <QUrlQuery>

#include <exception>

namespace core {

namespace {

bool isBrowserScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

bool ExternalUrlLauncherService::open(const QString &address, LaunchMode mode)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    // The address must bring its own scheme: "store/page" parses as a relative path with an empty
    // scheme and is refused.
    if (address.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return false;
    try {
        auto launcher = engine::ChannelRegistry::instance().lookup<plugins::UrlLauncherChannel>(
            QString::fromLatin1(plugins::channels::kUrlLauncher));
        if (!launcher || !launcher->canLaunch(url))
            return false;
        // A desktop has no application besides the browser that answers web addresses.
        if (mode == LaunchMode::externalNonBrowserApplication && isBrowserScheme(url))
            return false;
        return launcher->launch(url);
    } catch (const std::exception &) {
        return false;
    }
}

QString ExternalUrlLauncherService::storeDeepLink()
{
    QUrl url;
    url.setScheme(QStringLiteral("market"));
    url.setHost(QStringLiteral("details"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), core::InstallationSettings::current().storeAppId);
    url.setQuery(query);
    return url.toString();
}

QString ExternalUrlLauncherService::storeWebListing()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(core::InstallationSettings::current().storeListingHost);
    url.setPath(QStringLiteral("/store/apps/details"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), core::InstallationSettings::current().storeAppId);
    url.setQuery(query);
    return url.toString();
}

bool ExternalUrlLauncherService::openAppStoreListing()
{
    // The deep link goes first and the web listing is the fallback; returning at the first success
    // keeps a second window from opening.
    for (const QString &address : {storeDeepLink(), storeWebListing()}) {
        if (open(address, LaunchMode::externalNonBrowserApplication))
            return true;
        // For the web listing this is the call that can succeed: its https scheme makes open()
        // refuse the non-browser mode above.
        if (open(address))
            return true;
    }
    return false;
}

bool ExternalUrlLauncherService::openSupport()
{
    // A blank setting needs no check here, because open() answers false for it.
    return open(core::InstallationSettings::current().supportPageUrl);
}

bool ExternalUrlLauncherService::openPrivacyPolicy()
{
    return open(core::InstallationSettings::current().privacyPolicyUrl);
}

bool ExternalUrlLauncherService::openTermsOfUse()
{
    return open(core::InstallationSettings::current().termsOfUseUrl);
}

} // namespace core
