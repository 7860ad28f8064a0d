/*
 * Runs the built program as a child process and judges it from outside, by its exit code, its
 * output and the placement file it leaves. SetUp() gives each test a temporary folder with a copy
 * of the executable; the test then puts a module beside it with installModule(), or leaves it out,
 * and starts the child with environment(). run() serves children that end by themselves. Tests
 * that must act on a child while it runs handle their own QProcess.
 */
#include "host/win32_window.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSize>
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
        // The child cannot be started without the execute permission, so it is set whatever the
        // copy carried over.
        QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("config")));
    }

    // Call this once per test, since QFile::copy does not overwrite an existing file. A failed
    // ASSERT here leaves only this helper, and the test goes on.
    void installModule(const QString &modulePath)
    {
        ASSERT_TRUE(QFile::copy(modulePath, root.filePath(QStringLiteral("data/app.so"))));
    }

    // The offscreen platform needs no display. The two XDG folders keep the child's settings and
    // data inside root, away from the user's own, and put the placement file at a path the tests
    // know.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("share")));
        return environment;
    }

    // Returns the exit code, or -1 after a crash, so that a crash cannot pass for an expected 0 or
    // 1. The output holds all of standard output followed by all of standard error, not the order
    // in which the lines were written.
    int run(const QStringList &arguments, QByteArray *output)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(executable, arguments);
        EXPECT_TRUE(process.waitForFinished(testsupport::kWaitCeilingMs));
        *output = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir root;
    QString executable;
    // The child's offscreen screen is this process's: narrower than the default 1280 x 720.
    const QSize expectedDefault =
        host::Win32Window::FitToWorkArea(QRect(10, 10, 1280, 720), QGuiApplication::primaryScreen()->availableGeometry())
            .size();
};

TEST_F(HostProcessTest, ClosingTheWindowEndsWithZeroAndSavesThePlacement)
{
    installModule(testsupport::buildDir() + QStringLiteral("/tests/fixtures/closing_app_module/app.so"));
    QByteArray output;
    EXPECT_EQ(run({QStringLiteral("a"), QStringLiteral("b")}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("arguments:a|b\n")) << output.toStdString();
    // The default size, fitted to the test's screen.
    const QByteArray visible = "visible:" + QByteArray::number(expectedDefault.width()) + "x"
        + QByteArray::number(expectedDefault.height()) + " icon:1";
    EXPECT_TRUE(output.contains(visible)) << output.toStdString();
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("config/Korvaline/Window.conf"))));
}

// A logout sends SIGTERM: the program ends as a closed window does, its placement saved.
TEST_F(HostProcessTest, TerminationRequestSavesThePlacementAndEndsWithZero)
{
    installModule(testsupport::buildDir() + QStringLiteral("/tests/fixtures/closing_app_module/app.so"));
    // run() waits for the child to end, but this one has to be caught while its window is open.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(executable, {QStringLiteral("stay")});
    QByteArray output;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Each read returns only what has arrived since the last, so the pieces are joined before
        // the search. The wait also stops when the child dies, and the check of its state below
        // tells the two cases apart.
        output += process.readAllStandardOutput();
        return output.contains("visible:") || process.state() == QProcess::NotRunning;
    })) << output.toStdString();
    ASSERT_EQ(process.state(), QProcess::Running) << output.toStdString();
    // No file exists yet, so the one found at the end must come from the termination.
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("config/Korvaline/Window.conf"))));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(testsupport::kWaitCeilingMs));
    // A process killed by SIGTERM's default action would be reported as a crash; a normal exit
    // shows that the program handled the signal.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("config/Korvaline/Window.conf"))));
}

TEST_F(HostProcessTest, HelpAndVersionAnswerAndExitWithoutAWindow)
{
    // With a working module installed, the missing "arguments:" line shows that the module was not
    // run, rather than that there was none.
    installModule(testsupport::buildDir() + QStringLiteral("/tests/fixtures/closing_app_module/app.so"));
    QByteArray output;
    EXPECT_EQ(run({QStringLiteral("--version")}, &output), 0);
    // The whole output is compared, so nothing else may appear on either stream.
    EXPECT_EQ(output, QByteArray("korvaline 2.3.23+83\n"));
    EXPECT_EQ(run({QStringLiteral("a"), QStringLiteral("--help")}, &output), 0);
    EXPECT_TRUE(output.startsWith("Usage: korvaline [--help] [--version]\n")) << output.toStdString();
    EXPECT_FALSE(output.contains("arguments:"));
}

// The real application on a back end it cannot bring up: whoever started it from a terminal reads
// on standard error what failed, named (the address, the database file), not a broken database
// for a mistyped address.
TEST_F(HostProcessTest, AStartFailureNamesItsCauseOnStandardError)
{
    installModule(testsupport::buildDir() + QStringLiteral("/bin/data/app.so"));
    // The folder "unmounted" is never created, so the database path has no parent folder.
    const QString unmounted = root.filePath(QStringLiteral("unmounted/korvaline.sqlite3"));
    const QString scrambled = root.filePath(QStringLiteral("scrambled.sqlite3"));
    {
        // The inner scope closes the file, so all its bytes are written before a child opens it. A
        // run of one letter lacks the header an SQLite file starts with.
        QFile file(scrambled);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'z'));
    }
    // One environment variable to set, and in `named` the texts that must all appear in the same
    // error line.
    struct Case {
        const char *name;
        QString variable;
        QString value;
        QStringList named;
    };
    const QList<Case> cases = {
        {"mistyped server address", QStringLiteral("KORVALINE_BACKEND_URL"), QStringLiteral("https://vm:7443"),
         {QStringLiteral("https://vm:7443"), QStringLiteral("KORVALINE_BACKEND_URL")}},
        {"folder not mounted", QStringLiteral("KORVALINE_DATABASE_PATH"), unmounted, {unmounted, QStringLiteral("folder")}},
        {"not a database", QStringLiteral("KORVALINE_DATABASE_PATH"), scrambled, {scrambled, QStringLiteral("not a Korvaline database")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert(c.variable, c.value);
        process.setProcessEnvironment(env);
        process.start(executable, {});
        QByteArray errors;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            errors += process.readAllStandardError();
            return errors.contains("Korvaline cannot use its back end: ") || process.state() == QProcess::NotRunning;
        })) << errors.toStdString();
        // Only the first line with the message is examined, so other output on standard error does
        // not matter. Without such a line value(0) gives an empty string, and the checks below
        // fail instead of reading out of range.
        const QString line = QString::fromUtf8(errors).split(u'\n').filter(QStringLiteral("Korvaline cannot use its back end: ")).value(0);
        for (const QString &part : c.named)
            EXPECT_TRUE(line.contains(part)) << line.toStdString();
        if (c.variable == QLatin1String("KORVALINE_BACKEND_URL")) {
            EXPECT_FALSE(line.contains(QLatin1String("database"))) << line.toStdString();
        }
        // Ends this case's child before the next one starts; QProcess would otherwise kill it in
        // its destructor.
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(testsupport::kWaitCeilingMs));
    }
}

TEST_F(HostProcessTest, MissingModuleEndsWithOneAndNoWindow)
{
    QByteArray output;
    // SetUp() leaves the data folder empty, so there is no module to load.
    EXPECT_EQ(run({}, &output), 1) << output.toStdString();
    EXPECT_FALSE(output.contains("visible:"));
    EXPECT_TRUE(output.contains("Application module not found")) << output.toStdString();
}

} // namespace
