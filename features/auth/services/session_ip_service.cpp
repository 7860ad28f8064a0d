/*
 * Fetches one small text over HTTP and accepts it only if it is a plain IP address. fetchPublicIp
 * bounds the request by time and size, turns transport errors and any status but 200 into nullopt,
 * and leaves the judgement of the body to parseAddress. The request goes through the manager given
 * at construction or, without one, through the service's own idle network access.
 */
#include "features/auth/services/session_ip_service.h"
#include "features/features_namespace.h"

#include "core/utils/installation_settings.h"
#include "core/utils/time_limited_reply.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace features::auth {

SessionIpService::SessionIpService(std::optional<QUrl> url, QNetworkAccessManager *manager)
    : url_(url.value_or(QUrl(core::InstallationSettings::current().publicIpUrl)))
    , manager_(manager)
{
}

std::optional<QString> SessionIpService::parseAddress(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(text))
        return std::nullopt;
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol: {
        // The parser also takes shorthand such as "10.1" or "167772161"; an echo service answers
        // with the four dotted numbers, and anything else is not the answer we asked for.
        static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
        if (!dotted.match(text).hasMatch())
            return std::nullopt;
        return text;
    }
    case QAbstractSocket::IPv6Protocol:
        return text;
    default:
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> SessionIpService::fetchPublicIp()
{
    if (!url_.isValid())
        co_return std::nullopt;
    QNetworkRequest request(url_);
    // Declared before the reply and so destroyed after it: the use of the own network lasts until
    // the reply is gone, on every way out of the coroutine.
    std::optional<core::IdleNetworkAccess::Use> network;
    QNetworkAccessManager *manager = manager_;
    if (!manager) {
        network.emplace(ownNetwork_.use());
        manager = network->manager();
    }
    const core::HeldNetworkReply reply(manager->get(request));
    QNetworkReply *raw = reply.get();

    const core::TimeLimitedReply arrived = co_await core::TimeLimitedReply::await(raw, kRequestLimit, kMaxBodyBytes);
    if (!arrived.isFinished() || raw->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    // A reply without a status attribute converts to 0 and is refused as well.
    if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    co_return parseAddress(arrived.body);
}

} // namespace features::auth
