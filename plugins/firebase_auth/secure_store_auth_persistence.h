#pragma once

#include "cloud/accounts/auth_persistence.h"

namespace engine {
class ChannelRegistry;
}

namespace plugins {

// Keeps the default app's refresh token in the device's secure store, reached through its
// channel when needed (the secure store registers after this plugin).
class SecureStoreAuthPersistence : public cloud::AuthPersistence {
public:
    static inline const QString kKey = QStringLiteral("korvaline_auth_refresh_token");

    explicit SecureStoreAuthPersistence(engine::ChannelRegistry &channels);

    QCoro::Task<std::optional<QString>> loadRefreshToken() override;
    QCoro::Task<void> saveRefreshToken(QString token) override;
    QCoro::Task<void> clearRefreshToken() override;

private:
    engine::ChannelRegistry &channels_;
};

} // namespace plugins
