/*
 * Tests start-up from two sides. One fixture passes AppBootstrap hand-made steps that write to a
 * shared record, so the order of the steps and the handling of a failing one can be read from that
 * list. The other runs the real start-up on temporary storage and then looks at the process-wide
 * singletons it has filled. Those outlive a test, so they are reset before and after it. Where a
 * delay or a timeout matters, a ManualClock stands in for AppClock and time moves when the test
 * advances it.
 */
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/startup/app_bootstrap.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "tests/core/support/log_capture.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"
#include "tests/core/support/temporary_back_end.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace core;

namespace {

using namespace std::chrono_literals;

// Steps that record when they start and end; the asynchronous ones take a while on the test's
// clock, so a step that started before its predecessor ended would show in the record.
class AppBootstrapOrderTest : public ::testing::Test {
protected:
    void SetUp() override { AppClock::setInstanceForTesting(clock); }
    void TearDown() override { AppClock::setInstanceForTesting(nullptr); }

    std::function<void()> instant(const QString &name)
    {
        return [this, name] { record.append(name); };
    }

    // The lambda is a plain function that passes on takeTime's task. Were it a coroutine itself,
    // it would read its captures through the lambda object, which might be gone by the time the
    // delay ends.
    std::function<QCoro::Task<void>()> slow(const QString &name, bool fails = false)
    {
        return [this, name, fails]() -> QCoro::Task<void> { return takeTime(name, fails); };
    }

    // The name comes by value so that the coroutine's frame owns a copy that is still there after
    // the delay.
    QCoro::Task<void> takeTime(QString name, bool fails)
    {
        record.append(name + QStringLiteral(" start"));
        co_await clock->delay(1s);
        record.append(name + QStringLiteral(" end"));
        // Thrown after the end is recorded, so a failing step leaves the same entries as a good
        // one and the record can still be compared with kFullOrder.
        if (fails)
            throw std::runtime_error("damaged value");
    }

    // The order here is the order of the fields in Steps. Of the seven steps the four slow ones
    // can be made to fail; a name that matches none of them lets the whole start-up succeed.
    AppBootstrap::Steps steps(const QString &failing = {})
    {
        return {instant(QStringLiteral("bindings")),
                instant(QStringLiteral("error handler")),
                slow(QStringLiteral("firebase"), failing == QLatin1String("firebase")),
                slow(QStringLiteral("tenant"), failing == QLatin1String("tenant")),
                instant(QStringLiteral("repositories")),
                slow(QStringLiteral("settings"), failing == QLatin1String("settings")),
                slow(QStringLiteral("configurator"), failing == QLatin1String("configurator"))};
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList record;
};

// Eleven entries: one for each of the three instant steps and a start and an end for each of the
// four slow ones.
const QStringList kFullOrder{
    "bindings", "error handler", "firebase start", "firebase end", "tenant start", "tenant end",
    "repositories", "settings start", "settings end", "configurator start", "configurator end"};

TEST_F(AppBootstrapOrderTest, EveryStepEndsBeforeTheNextStarts)
{
    auto task = AppBootstrap::initializeBeforeRunApp(steps());
    // Four delays of 1 s in a row end at 4000 ms, so at 3999 ms the last one is still pending. Had
    // two of them overlapped, the task would be ready at 3000 ms.
    clock->advance(3999ms);
    EXPECT_FALSE(task.isReady());
    clock->advance(1ms);
    ASSERT_TRUE(task.isReady());
    resultOf(task);
    EXPECT_EQ(record, kFullOrder);
}

TEST_F(AppBootstrapOrderTest, ALocalStepThatFailsIsLoggedAndTheStartUpGoesOn)
{
    for (const char *failing : {"tenant", "settings", "configurator"}) {
        SCOPED_TRACE(failing);
        // The rounds share the fixture's record, while the log capture below is new in each round
        // and so holds that round's single message.
        record.clear();
        LogCapture log;
        auto task = AppBootstrap::initializeBeforeRunApp(steps(QString::fromLatin1(failing)));
        clock->advance(4s);
        ASSERT_TRUE(task.isReady());
        EXPECT_NO_THROW(resultOf(task));
        EXPECT_EQ(record, kFullOrder);
        EXPECT_EQ(log.captured(), QStringList{"Start-up step failed: damaged value"});
    }
}



// The real start-up on a temporary preferences folder and a temporary back end.
class AppBootstrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocalPreferences::resetInstanceForTesting(preferencesDir_.path());
        resetProcess();
    }
    void TearDown() override
    {
        // The singletons go first, while the temporary folder is still in use. The folder itself
        // is a member and is deleted after TearDown.
        resetProcess();
        AppClock::setInstanceForTesting(nullptr);
        LocalPreferences::resetInstanceForTesting();
    }

    // Imitates a new process: it drops the singletons but leaves the preferences and the clock as
    // they are.
    static void resetProcess()
    {
        FirebaseBootstrap::resetForTesting();
        CompanyContext::resetForTesting();
        AppRepositoryRegistry::resetForTesting();
        AppSettings::resetInstanceForTesting();
    }

    void storeReturningUser()
    {
        LocalPreferences::instance().setValues({{QStringLiteral("tenant_company_id"), QStringLiteral("c1")},
                                                {QStringLiteral("app_locale"), QStringLiteral("de")}});
        // Reopened on the same folder, so the start-up reads these values from the file and not
        // from the instance that wrote them.
        LocalPreferences::resetInstanceForTesting(preferencesDir_.path());
    }

    QTemporaryDir preferencesDir_;
    TemporaryBackEnd backEnd_;
};

TEST_F(AppBootstrapTest, AReturningUserStartsWithTheBackEndTenantAndSettings)
{
    storeReturningUser();
    resultOf(AppBootstrap::initializeBeforeRunApp());

    EXPECT_TRUE(FirebaseBootstrap::isInitialized());
    EXPECT_EQ(CompanyContext::instance().companyId(), QStringLiteral("c1"));
    EXPECT_EQ(AppSettings::instance().locale(), QStringLiteral("de"));
}

TEST_F(AppBootstrapTest, ABackEndThatDoesNotComeUpIn15SecondsLeavesALocalOnlyRunThatStillStarts)
{
    storeReturningUser();
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    // Nothing completes this Completer, so the platform's start never ends and the timeout alone
    // can let the start-up go on.
    FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
        [] { return false; }, []() -> QCoro::Task<void> { co_await Completer<void>(); }});
    LogCapture log;

    auto startUp = AppBootstrap::initializeBeforeRunApp();
    clock->advance(14999ms);
    EXPECT_FALSE(startUp.isReady());
    EXPECT_FALSE(CompanyContext::instance().isResolved()) << "the tenant comes after the back end";
    clock->advance(1ms);
    resultOf(startUp);

    EXPECT_FALSE(FirebaseBootstrap::isInitialized());
    EXPECT_TRUE(log.captured().contains(
        QStringLiteral("Firebase initialization timed out; running in local-only mode.")));
    // Both values come from the preferences file, so they are there without a back end.
    EXPECT_EQ(CompanyContext::instance().companyId(), QStringLiteral("c1"));
    EXPECT_EQ(AppSettings::instance().locale(), QStringLiteral("de"));
}

TEST_F(AppBootstrapTest, ACorruptPreferencesFileDoesNotStopTheStartUp)
{
    QFile file(QDir(preferencesDir_.path()).filePath(LocalPreferences::fileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02 not json {");
    file.close();
    // Replaces the instance set up before the file was damaged, so the start-up meets the damaged
    // bytes.
    LocalPreferences::resetInstanceForTesting(preferencesDir_.path());

    resultOf(AppBootstrap::initializeBeforeRunApp());
    EXPECT_TRUE(FirebaseBootstrap::isInitialized());
    EXPECT_FALSE(CompanyContext::instance().isResolved());
    EXPECT_FALSE(AppSettings::instance().locale().isEmpty());
}

TEST_F(AppBootstrapTest, TheRegistryHandsOutOneInstanceOfEachServiceInEitherMode)
{
    for (bool backEnd : {false, true}) {
        SCOPED_TRACE(backEnd);
        // Without this the second round would get the registry built in the first.
        resetProcess();
        if (backEnd)
            resultOf(FirebaseBootstrap::initialize());
        ASSERT_EQ(FirebaseBootstrap::isInitialized(), backEnd);
        // Asked before any start-up: the getter builds the registry itself.
        auto *settings = &AppRepositoryRegistry::organizationSettings();
        auto *config = &AppRepositoryRegistry::appConfig();
        EXPECT_EQ(&AppRepositoryRegistry::organizationSettings(), settings);
        EXPECT_EQ(&AppRepositoryRegistry::appConfig(), config);
        resultOf(AppBootstrap::initializeBeforeRunApp());
        // Pointers taken before the start-up must stay valid, even in the first round, where the
        // back end comes up after the registry was built.
        EXPECT_EQ(&AppRepositoryRegistry::organizationSettings(), settings) << "start-up must not rebuild it";
        EXPECT_EQ(&AppRepositoryRegistry::appConfig(), config);
    }
}

} // namespace
