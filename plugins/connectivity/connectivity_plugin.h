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

private:
    // The platform's backend is a plugin of its own with its libraries; it is loaded when the
    // links are first asked for, not when the host registers its plugins before the first frame.
    // Until then nobody listens for changes either.
    void startBackend() const;

    mutable bool backendStarted_ = false;
};

} // namespace plugins

extern "C" KORVALINE_CONNECTIVITY_PLUGIN_EXPORT void RegisterConnectivityPlugin(engine::PluginRegistrar *registrar);
