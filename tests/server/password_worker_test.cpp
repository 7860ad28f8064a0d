#include "server/password_worker.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

using cloud::PasswordHashCost;
using cloud::PasswordHasher;
using server::PasswordWorker;

// The server's process of its own for passwords: what it answers is what this process would,
// for several callers at once, and once it is gone the callers hear nothing and hash here.
TEST(PasswordWorkerTest, AnswersAsThisProcessWouldAndStepsAsideOnceItEnds)
{
    const std::unique_ptr<PasswordWorker> worker = PasswordWorker::start();
    ASSERT_TRUE(worker);
    const QByteArray password = "correct horse battery";
    const std::optional<QByteArray> there = worker->hash(password, PasswordHashCost::testing);
    ASSERT_TRUE(there);
    // Named once it serves, for the operator's process list.
    QFile name(QStringLiteral("/proc/%1/comm").arg(worker->pid()));
    ASSERT_TRUE(name.open(QIODevice::ReadOnly));
    EXPECT_EQ(name.readAll().trimmed(), "korvaline-hash");
    EXPECT_TRUE(PasswordHasher::verifyUtf8(*there, password));
    const QByteArray here = PasswordHasher::hashUtf8(password, PasswordHashCost::testing);
    EXPECT_EQ(worker->verify(here, password), true);
    EXPECT_EQ(worker->verify(here, "correct horse battery "), false);
    EXPECT_EQ(worker->verify("not a hash", password), false);

    std::vector<std::optional<bool>> checks(8);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < checks.size(); ++i)
        callers.emplace_back([&, i] { checks[i] = worker->verify(*there, i % 2 == 0 ? password : QByteArray("wrong")); });
    for (std::thread &caller : callers)
        caller.join();
    for (size_t i = 0; i < checks.size(); ++i)
        EXPECT_EQ(checks[i], std::optional<bool>(i % 2 == 0)) << i;

    // Through the hasher, as the server wires it.
    PasswordHasher::offloadTo(worker->offload());
    const QByteArray offloaded = PasswordHasher::hash(QString::fromUtf8(password));
    EXPECT_TRUE(PasswordHasher::verify(offloaded, QString::fromUtf8(password)));
    EXPECT_FALSE(PasswordHasher::verify(offloaded, QStringLiteral("wrong")));

    ::kill(worker->pid(), SIGKILL);
    EXPECT_EQ(worker->hash(password, PasswordHashCost::testing), std::nullopt);
    EXPECT_EQ(worker->verify(here, password), std::nullopt);
    // The hasher does the work itself from now on.
    EXPECT_TRUE(PasswordHasher::verify(PasswordHasher::hash(QString::fromUtf8(password)), QString::fromUtf8(password)));
    PasswordHasher::offloadTo(std::nullopt);
}
