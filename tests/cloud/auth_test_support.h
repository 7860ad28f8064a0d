#pragma once

#include "cloud/accounts/account_mailer.h"
#include "cloud/accounts/auth_operator.h"
#include "cloud/accounts/auth_persistence.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/deployment_settings.h"
#include "cloud/back_end_exception.h"
#include "tests/cloud/outbox_codes.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace authtest {

// Tasks run to their end on a nested event loop. Failures come back as the back end's code
// ("" for success), so a test asserts on them and the loop never waits on a lost exception.
inline QString failure(QCoro::Task<void> task)
{
    QString code;
    QCoro::waitFor([](QCoro::Task<void> t, QString &out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const cloud::BackEndException &e) {
            out = e.code();
        } catch (const std::exception &e) {
            out = QStringLiteral("unexpected: ") + QString::fromUtf8(e.what());
        }
    }(std::move(task), code));
    return code;
}

template <class T>
QString failure(QCoro::Task<T> task)
{
    return failure([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(
        std::move(task)));
}

// The value of a task that must succeed.
template <class T>
T value(QCoro::Task<T> task)
{
    std::optional<T> result;
    QString code;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> &out, QString &error) -> QCoro::Task<void> {
        try {
            out = co_await std::move(t);
        } catch (const cloud::BackEndException &e) {
            error = e.code();
        }
    }(std::move(task), result, code));
    EXPECT_TRUE(result.has_value()) << "failed with " << code.toStdString();
    return result.value_or(T{});
}

inline void succeed(QCoro::Task<void> task)
{
    const QString code = failure(std::move(task));
    EXPECT_TRUE(code.isEmpty()) << "failed with " << code.toStdString();
}

// A device's secure store that outlives the auth objects, as the keyring outlives a process.
class MemoryPersistence : public cloud::AuthPersistence {
public:
    QCoro::Task<std::optional<QString>> loadRefreshToken() override
    {
        // A copy: GCC 12 moves a member named in co_return, which would empty the store.
        std::optional<QString> copy = token;
        co_return copy;
    }
    QCoro::Task<void> saveRefreshToken(QString value) override
    {
        token = std::move(value);
        co_return;
    }
    QCoro::Task<void> clearRefreshToken() override
    {
        token.reset();
        co_return;
    }
    std::optional<QString> token;
};

// A temporary database and outbox, a clock the test moves, and auth objects on them.
class AuthFixture : public ::testing::Test {
protected:
    AuthFixture()
    {
        settings = cloud::DeploymentSettings::fromEnvironment(QProcessEnvironment());
        settings.databasePath = dir.filePath(QStringLiteral("korvaline.sqlite3"));
        settings.outboxDir = dir.filePath(QStringLiteral("outbox"));
#ifdef KORVALINE_CLOUD_TESTING
        cloud::AuthOperator::setClockForTesting([this] { return nowMs; });
#endif
    }
    ~AuthFixture() override
    {
#ifdef KORVALINE_CLOUD_TESTING
        cloud::AuthOperator::setClockForTesting({});
#endif
    }

    // The back end's operator side, on the same database.
    cloud::AuthOperator operatorSide() const
    {
        return cloud::AuthOperator(cloud::AuthStore::open(settings.databasePath));
    }

    // A new client on the same database, as another app or another run would open it.
    std::unique_ptr<cloud::AccountClient> makeAuth(
        std::shared_ptr<cloud::AuthPersistence> keep = {})
    {
        return std::make_unique<cloud::AccountClient>(
            cloud::AuthStore::open(settings.databasePath),
            std::make_shared<cloud::AccountMailer>(settings), std::move(keep));
    }

    // The one-time codes of the outbox's messages for `mode`, oldest first.
    QStringList outboxCodes(const QString &mode) const { return outboxCodesIn(settings.outboxDir, mode); }

    QTemporaryDir dir;
    cloud::DeploymentSettings settings;
    qint64 nowMs = 1'700'000'000'000;
};

} // namespace authtest
