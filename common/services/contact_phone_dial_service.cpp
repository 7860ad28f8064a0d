/*
 * Turns a stored contact number into a "tel:" link and hands it to the platform's URL launcher.
 * The check and the launch both go through dialUriForStored(), so they agree on which numbers can
 * be dialled.
 */
#include "common/common_namespace.h"
#include "common/services/contact_phone_dial_service.h"

#include "common/utils/contact_phone_number.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/url_launcher_channel.h"

namespace common {

std::optional<QUrl> ContactPhoneDialService::dialUriForStored(const QString &stored)
{
    const auto number = ContactPhoneNumber::tryParseStored(stored);
    if (!number || !ContactPhoneNumber::isValid(*number))
        return std::nullopt;
    QUrl uri;
    uri.setScheme(QStringLiteral("tel"));
    uri.setPath(number->e164());
    return uri;
}

// Judges the number only; whether anything handles the link is found out in launchDialer().
bool ContactPhoneDialService::canDial(const QString &stored)
{
    return dialUriForStored(stored).has_value();
}

bool ContactPhoneDialService::launchDialer(const QString &stored)
{
    const auto uri = dialUriForStored(stored);
    if (!uri)
        return false;
    std::shared_ptr<plugins::UrlLauncherChannel> launcher;
    try {
        launcher = engine::ChannelRegistry::instance().lookup<plugins::UrlLauncherChannel>(
            QString::fromLatin1(plugins::channels::kUrlLauncher));
    } catch (const engine::MissingPluginException &) {
        // No launcher at all is the same as no handler for "tel:".
        return false;
    }
    // Asking first turns a missing handler into a plain false before any launch is tried.
    if (!launcher->canLaunch(*uri))
        return false;
    return launcher->launch(*uri);
}

} // namespace common
