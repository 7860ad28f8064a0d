#pragma once

#include "cloud/accounts/auth_persistence.h"

#include <QString>

namespace server {

// Keeps the refresh token that one connection's sign-in hands out, so the server can give it
// to the client, which keeps it between runs; and hands back the one the client brings.
class ConnectionAuthPersistence : public cloud::AuthPersistence {
public:
    QCoro::Task<std::optional<QString>> loadRefreshToken() override;
    QCoro::Task<void> saveRefreshToken(QString token) override;
    QCoro::Task<void> clearRefreshToken() override;

    const QString &refreshToken() const { return refreshToken_; }
    void setRefreshToken(const QString &token) { refreshToken_ = token; }

private:
    QString refreshToken_;
};

} // namespace server
