#pragma once

#include "plugins/api/plugins_export.h"

#include <QList>
#include <QObject>

namespace plugins {

enum class ConnectivityKind { none, wifi, ethernet, mobile, bluetooth, vpn, other };

// The device's network links and their changes.
class KORVALINE_PLUGIN_API_EXPORT ConnectivityChannel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ConnectivityChannel() override;

    // [none] when the device has no link at all.
    virtual QList<ConnectivityKind> checkConnectivity() const = 0;

Q_SIGNALS:
    void connectivityChanged(const QList<plugins::ConnectivityKind> &kinds);
};

} // namespace plugins
