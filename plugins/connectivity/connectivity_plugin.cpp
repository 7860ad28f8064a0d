/*
 * Answers connectivity queries from Qt's QNetworkInformation and passes its change signals on. The
 * first query loads the backend and connects the signals; each later change queries again and
 * emits the fresh answer. Registration only creates the object, so no change is reported before
 * someone has asked once.
 */
#include "plugins/connectivity/connectivity_plugin.h"

#include "engine/plugin_registrar.h"
#include "plugins/api/channel_names.h"

#include <QNetworkInformation>

namespace plugins {

NetworkInformationConnectivity::NetworkInformationConnectivity(QObject *parent)
    : ConnectivityChannel(parent)
{
}

void NetworkInformationConnectivity::startBackend() const
{
    if (backendStarted_)
        return;
    // Set before the work, so a failed load is not tried again here and the signals are connected
    // at most once.
    backendStarted_ = true;
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    if (auto *info = QNetworkInformation::instance()) {
        auto *self = const_cast<NetworkInformationConnectivity *>(this);
        // checkConnectivity calls startBackend again, which returns at once because of the flag.
        // Passing `self` as the context ends the connections when this object is destroyed.
        auto notify = [self] { Q_EMIT self->connectivityChanged(self->checkConnectivity()); };
        connect(info, &QNetworkInformation::reachabilityChanged, self, notify);
        connect(info, &QNetworkInformation::transportMediumChanged, self, notify);
    }
}

QList<ConnectivityKind> NetworkInformationConnectivity::checkConnectivity() const
{
    startBackend();
    const auto *info = QNetworkInformation::instance();
    // Without a backend the link cannot be judged; saying "offline" would block all remote work
    // on machines that are perfectly online, so report an unknown kind of link instead.
    if (!info)
        return {ConnectivityKind::other};
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {ConnectivityKind::none};
    case QNetworkInformation::Reachability::Unknown:
        return {ConnectivityKind::other};
    default:
        // Any reachability short of the full internet, such as the local network alone, still
        // counts as a link and is reported by its medium.
        break;
    }
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectivityKind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectivityKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectivityKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectivityKind::bluetooth};
    default:
        return {ConnectivityKind::other};
    }
}

} // namespace plugins

void RegisterConnectivityPlugin(engine::PluginRegistrar *registrar)
{
    registrar->channels().serve<plugins::ConnectivityChannel>(
        QString::fromLatin1(plugins::channels::kConnectivity),
        std::make_shared<plugins::NetworkInformationConnectivity>());
}
