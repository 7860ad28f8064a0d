#pragma once

#include "core/utils/idle_network_access.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace features::auth {

// Asks the public-IP echo service (a deployment setting) for this device's public address. The
// lookup sits on the path of sign-in and of every return to the front, so the whole request is
// bounded, and it never fails: anything but a prompt 200 answer carrying one IPv4 or IPv6
// address gives none.
class SessionIpService {
public:
    static constexpr std::chrono::milliseconds kRequestLimit{1200};
    // An address is a few dozen bytes; a longer answer is not one.
    static constexpr qint64 kMaxBodyBytes = 256;

    // Without a URL the deployment's echo service; without a manager one of its own.
    explicit SessionIpService(std::optional<QUrl> url = std::nullopt, QNetworkAccessManager *manager = nullptr);

    QCoro::Task<std::optional<QString>> fetchPublicIp();

    // The trimmed body when it is exactly one IPv4 or IPv6 address.
    static std::optional<QString> parseAddress(const QByteArray &body);

private:
    QUrl url_;
    // Asked at sign-in and on a return to the front, minutes or hours apart.
    core::IdleNetworkAccess ownNetwork_;
    QNetworkAccessManager *manager_;
};

} // namespace features::auth
