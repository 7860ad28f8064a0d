#pragma once

#include "cloud/cloud_export.h"

#include <QHostAddress>
#include <QString>

namespace cloud {

// Where requests come from, as the throttles and caps per source count it. An IPv4 peer is its
// address, whether it reached the server over IPv4 or as an IPv4-mapped IPv6 address. An IPv6
// peer is its /64 network: one subscriber is usually given a whole /64 and could otherwise turn
// up under a fresh address for every connection.
class KORVALINE_CLOUD_EXPORT RequestSource {
public:
    static QString of(const QHostAddress &peer);
};

} // namespace cloud
