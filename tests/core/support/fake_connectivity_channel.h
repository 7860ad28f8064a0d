#pragma once

#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/connectivity_channel.h"

#include <memory>

// The device's network as the test decides it, served on the connectivity channel like the
// host's plugin serves the real one.
class FakeConnectivityChannel : public plugins::ConnectivityChannel {
public:
    static std::shared_ptr<FakeConnectivityChannel> serve()
    {
        auto channel = std::make_shared<FakeConnectivityChannel>();
        engine::ChannelRegistry::instance().serve<plugins::ConnectivityChannel>(
            QString::fromLatin1(plugins::channels::kConnectivity), channel);
        return channel;
    }
    static void withdraw()
    {
        engine::ChannelRegistry::instance().withdraw(
            QString::fromLatin1(plugins::channels::kConnectivity));
    }

    QList<plugins::ConnectivityKind> checkConnectivity() const override
    {
        ++reads;
        return kinds_;
    }

    // Changes the links and tells listeners, as the platform does.
    void setKinds(QList<plugins::ConnectivityKind> kinds)
    {
        kinds_ = std::move(kinds);
        Q_EMIT connectivityChanged(kinds_);
    }
    void plugIn() { setKinds({plugins::ConnectivityKind::ethernet}); }
    void unplug() { setKinds({plugins::ConnectivityKind::none}); }

    // How often the links were read; the real plugin starts the platform's backend on the first.
    mutable int reads = 0;

private:
    QList<plugins::ConnectivityKind> kinds_{plugins::ConnectivityKind::ethernet};
};
