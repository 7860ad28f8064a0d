#pragma once

#include "plugins/api/connectivity_channel.h"
#include "plugins/connectivity/connectivity_export.h"

namespace engine {
class PluginRegistrar;
}

namespace plugins {

// The device's links as the operating system's network information reports them.
class KORVALINE_CONNECTIVITY_PLUGIN_EXPORT NetworkInformationConnectivity : public ConnectivityChannel {
    Q_OBJECT

public:
    explicit NetworkInformationConnectivity(QObject *parent = nullptr);
    QList<ConnectivityKind> checkConnectivity() const override;
};

} // namespace plugins

extern "C" KORVALINE_CONNECTIVITY_PLUGIN_EXPORT void RegisterConnectivityPlugin(engine::PluginRegistrar *registrar);
