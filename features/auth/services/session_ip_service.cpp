#include "features/auth/services/session_ip_service.h"
#include "features/features_namespace.h"

#include "core/utils/installation_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/completer.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>

#include <memory>

namespace features::auth {

namespace {

enum class Arrival { answered, timedOut };

QCoro::Task<void> expireAfter(std::chrono::milliseconds limit, Completer<Arrival> arrival)
{
    co_await AppClock::instance().delay(limit);
    arrival.complete(Arrival::timedOut);
}

// Ends the request with the lookup. The reply belongs to its network manager, which may be gone
// by then (the service that made the request was destroyed while it waited for its limit).
struct ReplyGuard {
    QPointer<QNetworkReply> reply;
    ~ReplyGuard()
    {
        if (!reply)
            return;
        reply->disconnect();
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

} // namespace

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
    std::optional<core::IdleNetworkAccess::Use> network;
    QNetworkAccessManager *manager = manager_;
    if (!manager) {
        network.emplace(ownNetwork_.use());
        manager = network->manager();
    }
    QNetworkReply *raw = manager->get(request);
    const ReplyGuard guard{raw};

    auto body = std::make_shared<QByteArray>();
    auto oversized = std::make_shared<bool>(false);
    Completer<Arrival> arrival;
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, body, oversized] {
        body->append(raw->readAll());
        if (body->size() > kMaxBodyBytes && !*oversized) {
            *oversized = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::finished, raw, [arrival]() mutable { arrival.complete(Arrival::answered); });
    if (raw->isFinished())
        arrival.complete(Arrival::answered);
    else
        expireAfter(kRequestLimit, arrival);

    const Arrival outcome = co_await arrival;
    if (!guard.reply)
        co_return std::nullopt;
    if (outcome == Arrival::timedOut || *oversized || raw->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    body->append(raw->readAll());
    if (body->size() > kMaxBodyBytes)
        co_return std::nullopt;
    co_return parseAddress(*body);
}

} // namespace features::auth
