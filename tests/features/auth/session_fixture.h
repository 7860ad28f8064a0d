#pragma once

#include "core/services/app_version_service.h"
#include "features/auth/controllers/session_controller.h"
#include "features/auth/controllers/session_revocation_notice_store.h"
#include "features/auth/domain/active_session.h"
#include "features/auth/services/device_context_service.h"
#include "features/auth/services/device_identity_service.h"
#include "features/auth/services/session_ip_service.h"
#include "plugins/api/secure_storage_channel.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/exchange_rates/loopback_http_server.h"

#include <QHash>

#include <memory>
#include <stdexcept>

using namespace features;
using namespace features::auth;

namespace accounts {

// A device's secure store kept in memory; `broken` makes every call fail the way a locked or
// missing keyring does.
class MemorySecureStore : public plugins::SecureStorageChannel {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        failIfBroken();
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        failIfBroken();
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        failIfBroken();
        values.remove(key);
        co_return;
    }

    QHash<QString, QString> values;
    bool broken = false;
    int reads = 0;

private:
    void failIfBroken() const
    {
        if (broken)
            throw std::runtime_error("keyring locked");
    }
};

// The founder of a new firm signed in with its tenant selected, and the means to play several
// devices of that user against the one database: each device has its own secure store (so its
// own id), its own name and its own public address served by a loopback echo service.
class SessionFixture : public AccountsFixture {
protected:
    struct Device {
        std::shared_ptr<MemorySecureStore> secure;
        std::shared_ptr<DeviceIdentityService> identity;
        std::unique_ptr<SessionController> controller;
        int remoteSignOuts = 0;

        QString id() { return valueOf(identity->getDeviceId()); }
        SessionController *operator->() { return controller.get(); }
    };

    void SetUp() override
    {
        AccountsFixture::SetUp();
        AppVersionService::setVersionForTesting(QStringLiteral("2.4.1"));
        SessionController::resetForTesting();
        SessionRevocationNoticeStore::instance().clear();
        const auto [firm, founder] = registerFirm(QStringLiteral("founder@firm.test"));
        company = firm;
        uid = founder;
        signIn(QStringLiteral("founder@firm.test"));
    }

    void TearDown() override
    {
        devices.clear();
        SessionController::resetForTesting();
        SessionRevocationNoticeStore::instance().clear();
        AppVersionService::setVersionForTesting(std::nullopt);
        AccountsFixture::TearDown();
    }

    void signIn(const QString &email)
    {
        if (auth()->currentUser())
            QCoro::waitFor(auth()->signOut());
        valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        succeed(CompanyContext::instance().resolve(company, QStringLiteral("modular_tank")));
    }

    // A device named `name` whose echo service answers `ipBody` (404 when none). Its remote
    // sign-out does what the authentication controller's does to the seat: a release without a
    // logout event, then the end of the revocation.
    Device &makeDevice(const QString &name, std::optional<QByteArray> ipBody)
    {
        auto device = std::make_unique<Device>();
        device->secure = std::make_shared<MemorySecureStore>();
        device->identity = std::make_shared<DeviceIdentityService>([secure = device->secure] { return secure; });
        const QString path = QStringLiteral("/ip%1").arg(devices.size());
        if (ipBody)
            echo.answer(path, 200, *ipBody);
        auto context = std::make_unique<DeviceContextService>(device->identity, [name] {
            return DeviceContextService::Metadata{name, QStringLiteral("Linux Test 1")};
        });
        auto ip = std::make_unique<SessionIpService>(echo.baseUrl().resolved(QUrl(path)));
        device->controller = std::make_unique<SessionController>(std::move(context), std::move(ip));
        Device *raw = device.get();
        device->controller->setRemoteSignOutCallback([raw]() -> QCoro::Task<void> {
            ++raw->remoteSignOuts;
            co_await raw->controller->release(false);
            raw->controller->endRemoteRevocation();
        });
        devices.push_back(std::move(device));
        return *raw;
    }

    QString seatPath(const QString &user = {}) const
    {
        return QStringLiteral("companies/%1/users/%2/active_session/current").arg(company, user.isEmpty() ? uid : user);
    }
    QString eventsPath(const QString &user = {}) const
    {
        return QStringLiteral("companies/%1/users/%2/session_events").arg(company, user.isEmpty() ? uid : user);
    }

    // The seat as stored; none when there is no document.
    std::optional<ActiveSession> seat(const QString &user = {})
    {
        const cloud::DocumentSnapshot snapshot = valueOf(store->doc(seatPath(user)).get());
        if (!snapshot.exists())
            return std::nullopt;
        return ActiveSession::fromMap(snapshot.data());
    }

    // The history in id order, each entry as "type by device-id".
    QStringList events(const QString &user = {})
    {
        QStringList out;
        const cloud::QuerySnapshot snapshot = valueOf(store->collection(eventsPath(user)).get());
        for (const cloud::DocumentSnapshot &doc : snapshot.docs())
            out << doc.get(QStringLiteral("type")).toString() + QStringLiteral(" by ") + doc.get(QStringLiteral("deviceId")).toString();
        return out;
    }

    static std::optional<SessionRevocationNotice> notice() { return SessionRevocationNoticeStore::instance().notice(); }

    QString company;
    QString uid;
    LoopbackHttpServer echo;
    std::vector<std::unique_ptr<Device>> devices;
};

} // namespace accounts
