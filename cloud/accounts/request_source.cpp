/*
 * Reduces a peer address to the text that stands for its source.
 */
#include "cloud/accounts/request_source.h"

namespace cloud {

QString RequestSource::of(const QHostAddress &peer)
{
    bool mapped = false;
    const quint32 ipv4 = peer.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(ipv4).toString();
    if (peer.protocol() != QAbstractSocket::IPv6Protocol || peer.isLoopback())
        return peer.isNull() ? QStringLiteral("unknown") : peer.toString();
    Q_IPV6ADDR bytes = peer.toIPv6Address();
    // Clears the interface half: 2001:db8:1:2:3:4:5:6 becomes 2001:db8:1:2::/64, as does any
    // neighbour in that network.
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

} // namespace cloud
