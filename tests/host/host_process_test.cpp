#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The real executable, copied into a folder of its own so that its "data" folder is the test's.
class HostProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        executable = root.filePath(QStringLiteral("korvaline"));
        ASSERT_TRUE(QFile::copy(testsupport::buildDir() + QStringLiteral("/bin/korvaline"), executable));
        QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("config")));
    }

    void installModule(const QString &modulePath)
    {
        ASSERT_TRUE(QFile::copy(modulePath, root.filePath(QStringLiteral("data/app.so"))));
    }

    int run(const QStringList &arguments, QByteArray *output)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("share")));
        process.setProcessEnvironment(environment);
        process.start(executable, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        *output = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir root;
    QString executable;
};

TEST_F(HostProcessTest, ClosingTheWindowEndsWithZeroAndSavesThePlacement)
{
    installModule(testsupport::buildDir() + QStringLiteral("/tests/fixtures/closing_app_module/app.so"));
    QByteArray output;
    EXPECT_EQ(run({QStringLiteral("a"), QStringLiteral("b")}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("arguments:a|b\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("visible:1280x720")) << output.toStdString();
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("config/Korvaline/Window.conf"))));
}

TEST_F(HostProcessTest, MissingModuleEndsWithOneAndNoWindow)
{
    QByteArray output;
    EXPECT_EQ(run({}, &output), 1) << output.toStdString();
    EXPECT_FALSE(output.contains("visible:"));
    EXPECT_TRUE(output.contains("Application module not found")) << output.toStdString();
}

} // namespace
