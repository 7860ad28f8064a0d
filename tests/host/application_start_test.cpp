#include "host/font_configuration_warm_up.h"
#include "host/host_window.h"
#include "host/window_placement.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MemoryStore : public host::PlacementStore {
public:
    std::optional<QByteArray> read() const override { return std::nullopt; }
    bool write(const QByteArray &) override { return true; }
};

// The module stays loaded once a process has run it, with everything it read at its start-up,
// so a test of that start-up runs in a fresh copy of this executable.
bool runsInFreshProcess()
{
    if (qEnvironmentVariableIsSet("KORVALINE_FRESH_PROCESS"))
        return true;
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVALINE_FRESH_PROCESS"), QStringLiteral("1"));
    // Its data folder is its own: test executables running beside it share the default one.
    static QTemporaryDir home;
    environment.insert(QStringLiteral("HOME"), home.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                            QString::fromLatin1(test->name()))});
    EXPECT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return false;
}

// The real application module in the real window: its whole start-up runs before the window
// appears. The module keeps its preferences in this process's data folder (the tests' own).
TEST(ApplicationStartTest, ACorruptPreferencesFileDoesNotKeepTheWindowFromShowing)
{
    if (!runsInFreshProcess())
        return;
    QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const auto removeCopies = [&] {
        for (const QString &name : folder.entryList({QStringLiteral("preferences.json*")}, QDir::Files))
            folder.remove(name);
    };
    removeCopies();
    QFile file(folder.filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"tenant_company_id\": \"c1\", \"app_locale\": ");
    file.close();

    host::HostWindow window(engine::EngineProject::forDataFolder(testsupport::buildDir() + QStringLiteral("/bin/data"), {}));
    window.setPlacementStore(std::make_unique<MemoryStore>());
    ASSERT_TRUE(window.Create(QStringLiteral("Korvaline"), {10, 10}, {1280, 720}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.GetHandle()->isVisible(); }, 30000));

    QWidget *root = window.viewController()->engine()->rootWidget();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), QStringLiteral("KorvalineApp"));
    EXPECT_EQ(folder.entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files).size(), 1)
        << "the damaged file is kept aside, not overwritten";
    window.GetHandle()->close();
    removeCopies();
}

// The font configuration loaded beside the start-up is the one the first text then uses: a
// fresh process (no text laid out yet) still finds its fonts and measures text.
TEST(ApplicationStartTest, TheFontConfigurationLoadedBesideTheStartUpServesTheFirstText)
{
    if (!runsInFreshProcess())
        return;
    {
        const host::FontConfigurationWarmUp warmUp;
        EXPECT_TRUE(warmUp.started());
        // Text laid out while it may still be running waits for, or builds beside, the same state.
        EXPECT_GT(QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("Korvaline")), 0);
    }
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

} // namespace
