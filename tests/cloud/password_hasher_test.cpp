#include "cloud/accounts/password_hasher.h"
#include "cloud/back_end_exception.h"
#include "tests/support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace cloud;

namespace {

// Argon2id's encoded form names its memory in KiB and its passes: "$argon2id$v=19$m=…,t=…,p=1$".
QByteArray parametersOf(const QByteArray &hash)
{
    const QList<QByteArray> parts = hash.split('$');
    return parts.size() > 3 ? parts.at(3) : QByteArray();
}

const QByteArray kProductionParameters = "m=65536,t=2,p=1";

class ProductionCostScope {
public:
    ProductionCostScope() { PasswordHasher::selectCost(PasswordHashCost::production); }
    ~ProductionCostScope() { PasswordHasher::selectCost(PasswordHashCost::testing); }
};

} // namespace

TEST(PasswordHasherTest, TheProductionCostHashesAndVerifies)
{
    ProductionCostScope production;
    const QByteArray hash = PasswordHasher::hash(QStringLiteral("correct horse ğüşİ"));
    EXPECT_EQ(parametersOf(hash), kProductionParameters);
    EXPECT_TRUE(PasswordHasher::verify(hash, QStringLiteral("correct horse ğüşİ")));
    EXPECT_FALSE(PasswordHasher::verify(hash, QStringLiteral("correct horse ğüşI")));
    EXPECT_FALSE(PasswordHasher::verify({}, QString()));
    EXPECT_FALSE(PasswordHasher::verify("not a hash", QStringLiteral("x")));
}

TEST(PasswordHasherTest, TestsHashAtTheLowCostAndItsHashesStillVerify)
{
    ASSERT_TRUE(PasswordHasher::testLibraryLoaded());
    EXPECT_EQ(PasswordHasher::cost(), PasswordHashCost::testing);
    const QByteArray cheap = PasswordHasher::hash(QStringLiteral("secret"));
    EXPECT_NE(parametersOf(cheap), kProductionParameters);
    EXPECT_TRUE(PasswordHasher::verify(cheap, QStringLiteral("secret")));
    EXPECT_FALSE(PasswordHasher::verify(cheap, QStringLiteral("Secret")));
}

TEST(PasswordHasherTest, AProgramWithoutTheTestLibraryRefusesTheLowCost)
{
    QProcess probe;
    probe.start(testsupport::buildDir() + QStringLiteral("/tests/cloud_password_cost_probe"));
    ASSERT_TRUE(probe.waitForFinished(120000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().constData();
    const QList<QByteArray> lines = probe.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), "refused");
    EXPECT_EQ(parametersOf(lines.at(1)), kProductionParameters);
}
