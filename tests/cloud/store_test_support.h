#pragma once

#include "cloud/caller_identity.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/field_value.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace storetest {

// The signed-in account as the auth session would report it; tests switch it at will.
class TestIdentity : public cloud::IdentitySource {
public:
    std::optional<cloud::CallerIdentity> currentCaller() const override { return caller; }
    void signIn(const QString &uid, bool emailVerified = true, qint64 passwordChangedAtMs = 0)
    {
        caller = cloud::CallerIdentity{uid, uid + QStringLiteral("@example.com"), emailVerified, passwordChangedAtMs};
    }
    void signOut() { caller.reset(); }

    std::optional<cloud::CallerIdentity> caller;
};

// Runs a synchronous call of the store; returns its failure code, or "none" when it succeeds.
inline QString failureCode(const std::function<void()> &work)
{
    try {
        work();
    } catch (const cloud::BackEndException &e) {
        return e.code();
    }
    return QStringLiteral("none");
}

// Runs a task to its end; returns the failure code, or "" on success.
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

template<class T>
QString failure(QCoro::Task<T> task)
{
    return failure([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)));
}

// Runs a task that must succeed and gives its value.
template<class T>
T value(QCoro::Task<T> task)
{
    std::optional<T> result;
    QString code;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> &out, QString &error) -> QCoro::Task<void> {
        try {
            out = co_await std::move(t);
        } catch (const cloud::BackEndException &e) {
            error = e.code() + QStringLiteral(": ") + e.message();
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

// A fresh store in a temporary folder, opened without access rules.
class StoreFixture : public ::testing::Test {
protected:
    QString file(const QString &name = QStringLiteral("store.db")) const { return dir.filePath(name); }
    cloud::DocumentStore &db()
    {
        if (!db_)
            db_ = cloud::DocumentStore::openUnchecked(file());
        return *db_;
    }

    QTemporaryDir dir;

private:
    std::optional<cloud::DocumentStore> db_;
};

} // namespace storetest
