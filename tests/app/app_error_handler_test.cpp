/*
 * Checks what becomes of an error once it reaches the handler: dropped, logged, shown as a passing
 * alert or opened in the error dialog. The fixture supplies the session answers the handler asks
 * for and, when a test calls navigator(), a real window with the real dialog. Without that window
 * the text goes to the log, where LogCapture reads it. The later tests follow errors that start
 * elsewhere, in detached work, widget builders, routes and guarded operations, to the same ends.
 * Handler, bootstrap, navigator and clock are shared by the whole process, so they are reset
 * around each test.
 */
#include "app/widgets/app_error_dialog.h"
#include "app/widgets/guarded_operation.h"
#include "cloud/back_end_exception.h"
#include "cloud/remote/backend_connection.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_host.h"
#include "common/widgets/vyrel_button.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/localization/label_translation.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/firebase_write_blocked_exception.h"
#include "core/services/network_controller.h"
#include "core/utils/detached_task.h"
#include "engine/missing_plugin_exception.h"
#include "tests/core/support/log_capture.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"
#include "ui/application/app_error_fallback_widget.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace features;

namespace {

using namespace std::chrono_literals;

// The parameter is `auto`, taken by value, so the pointer holds the exception under its own type.
// Passing a base-class reference would slice it, and a handler that tells errors apart by catch
// clauses would see only the base.
std::exception_ptr errorOf(auto exception)
{
    return std::make_exception_ptr(exception);
}

// A refusal by the back end's rules. Whether it is shown depends on the session and on whether a
// back end is in use, so the table below presents this one error under several states.
cloud::BackEndException denied()
{
    return cloud::BackEndException(QStringLiteral("documents"), QStringLiteral("permission-denied"),
                                    QStringLiteral("Missing or insufficient permissions."));
}

// Starts each test signed out, with no session ending and no window. A test changes the two flags
// directly and calls navigator() only if it needs something to show an error in.
class AppErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppErrorHandler::resetForTesting();
        FirebaseBootstrap::resetForTesting();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        // The first two lambdas read the fixture's flags when they are called, so a test can
        // change them after SetUp. They hold `this`, which is why TearDown resets the handler
        // while the fixture still exists.
        AppErrorHandler::setSessionState(AppErrorHandler::SessionState{
            [this] { return signedIn; }, [this] { return endingSession; },
            [](std::exception_ptr error) {
                // Stands in for the account layer's own test of an error: a logic_error whose text
                // begins with "AuthFirestore". "AuthFirestorePermissionDeniedException" gives
                // true; a runtime_error such as "boom" lands in the last catch and gives false.
                try {
                    std::rethrow_exception(error);
                } catch (const std::logic_error &e) {
                    return QString::fromUtf8(e.what()).startsWith(QLatin1String("AuthFirestore"));
                } catch (...) {
                    return false;
                }
            }});
    }
    void TearDown() override
    {
        // The navigator is a member, destroyed only after TearDown returns, so the service must
        // let go of its raw pointer first or it would be left dangling.
        NavigationService::setNavigator(nullptr);
        AppErrorHandler::resetForTesting();
        FirebaseBootstrap::resetForTesting();
        // Takes back the ManualClock that the timeout test installs; otherwise later tests would
        // wait on a clock nobody advances.
        AppClock::setInstanceForTesting(nullptr);
    }

    // Brings the bootstrap up on a fake platform: one callback answers true and the other is a
    // coroutine that ends at once, so no real service is contacted. A test that skips this call
    // runs in the local-only mode.
    void useBackEnd()
    {
        FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
            [] { return true; }, []() -> QCoro::Task<void> { co_return; }});
        resultOf(FirebaseBootstrap::initialize());
    }

    // The root navigator of a window, with the real error dialog as the presenter.
    AppNavigator &navigator()
    {
        // Built on first use and kept, so repeated calls give the same window and the presenter is
        // installed once. Calling this changes where errors go: from then on they reach the window
        // instead of the log.
        if (!navigator_) {
            navigator_ = std::make_unique<AppNavigator>();
            navigator_->resize(900, 700);
            navigator_->show();
            NavigationService::setNavigator(navigator_.get());
            AppErrorDialog::installAsErrorPresenter();
        }
        return *navigator_;
    }

    // The text present() gives the user: the log line when there is no window to show it in.
    QStringList presented(std::exception_ptr error)
    {
        // The capture has to exist before present() runs, and resultOf() sees the task through
        // before the lines are read. Call this only in a test without a navigator, or the text
        // would go to the window.
        LogCapture log;
        resultOf(AppErrorHandler::present(error));
        return log.captured();
    }

    bool signedIn = false;
    bool endingSession = false;
    std::unique_ptr<AppNavigator> navigator_;
};

// Each row gives the error, then whether a back end is up, the user is signed in and a session is
// ending, then the log lines expected. An empty list means the error is dropped without a trace.
// The same refusal shows both sides: with a back end it is dropped while signed out and shown
// while signed in, and without a back end it is shown even though nobody is signed in.
TEST_F(AppErrorHandlerTest, DropsTheExpectedErrorsAndShowsTheRest)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
        bool backEnd;
        bool signedIn;
        bool endingSession;
        QStringList expected;
    };
    // A missing plugin is kept from the user but still logged under this prefix, so those rows
    // expect a line rather than an empty list.
    const QString missing = QStringLiteral("Suppressed missing plugin: ");
    // The plugin rows cover two ways of being recognised: by exception type, and by the phrase "No
    // implementation found" in a plain runtime_error. The two account layer rows both satisfy the
    // fixture's "AuthFirestore" test, so only the signed-in flag separates the dropped one from
    // the shown one.
    const Case cases[] = {
        {"missing plugin", errorOf(engine::MissingPluginException(QStringLiteral("push_messaging"))), false, true,
         false, {missing + AppErrorHandler::describe(errorOf(engine::MissingPluginException(QStringLiteral("push_messaging"))))}},
        {"missing-plugin phrase", errorOf(std::runtime_error("No implementation found for method getToken")), false,
         true, false, {missing + QStringLiteral("No implementation found for method getToken")}},
        {"connectivity block", errorOf(FirebaseConnectivityBlockedException()), true, true, false, {}},
        {"write refused while blocked", errorOf(FirebaseWriteBlockedException()), true, true, false,
         {QStringLiteral("The change was not saved: the server could not be reached. Check your internet connection and try again.")}},
        {"refusal while signed out", errorOf(denied()), true, false, false, {}},
        {"refusal while signed in", errorOf(denied()), true, true, false, {AppErrorHandler::describe(errorOf(denied()))}},
        {"refusal while a session ends", errorOf(denied()), true, true, true, {}},
        {"refusal in the local-only mode", errorOf(denied()), false, false, false,
         {AppErrorHandler::describe(errorOf(denied()))}},
        {"account layer refusal signed out", errorOf(std::logic_error("AuthFirestorePermissionDeniedException")), true,
         false, false, {}},
        {"account layer refusal signed in", errorOf(std::logic_error("AuthFirestoreUnavailableException")), true, true,
         false, {QStringLiteral("AuthFirestoreUnavailableException")}},
        {"rebuild during build", errorOf(std::runtime_error("setState() or markNeedsBuild() called during build.")),
         false, true, false, {}},
        {"anything else", errorOf(std::runtime_error("boom")), false, true, false, {QStringLiteral("boom")}},
    };
    for (const Case &c : cases) {
        // Undoes the back end of the row before. Without it the "local-only mode" row, which
        // follows rows that bring one up, would be judged as if the back end were still there.
        FirebaseBootstrap::resetForTesting();
        if (c.backEnd)
            useBackEnd();
        signedIn = c.signedIn;
        endingSession = c.endingSession;
        EXPECT_EQ(presented(c.error), c.expected) << c.name;
    }
}

// The firm's server out of reach is no fault of the program: a passing alert names the server as
// it was configured, and nothing opens the error dialog. Real faults still do, and on either back
// end the user never sees a back-end failure's plugin and code, only its message.
TEST_F(AppErrorHandlerTest, AnOutageOfTheFirmsServerIsAnAlertNamingItAndNoCodeEverShows)
{
    const QString server = QStringLiteral("wss://Server-Name:7443");
    const auto failure = [](const char *code, const char *message) {
        return errorOf(cloud::BackEndException(QStringLiteral("documents"), QString::fromLatin1(code), QString::fromLatin1(message)));
    };
    const QString notSavedOnServer = QStringLiteral(
        "The change was not saved: the firm's server at wss://Server-Name:7443 could not be reached. Check that the "
        "server is running and that this computer can reach it, then try again.");
    const QString notSavedHere = QStringLiteral(
        "The change was not saved: the server could not be reached. Check your internet connection and try again.");
    // Exactly one of `alert` and `dialog` is filled in per row, and the loop chooses its checks by
    // which one it is.
    struct Case {
        const char *name;
        bool onServer;
        std::function<std::exception_ptr()> error;
        QString alert;  // empty: the error dialog shows `dialog`
        QString dialog;
    };
    // The code "unavailable" appears both with and without a server. With one it becomes the alert
    // and the error's own text is replaced; in this process it is an ordinary fault whose message
    // goes to the dialog. "failed-precondition" opens the dialog even on a server, so it is not
    // the server alone that decides.
    const Case cases[] = {
        {"out of reach", true, [&] { return failure("unavailable", "The server wss://server-name:7443 is out of reach."); },
         notSavedOnServer, {}},
        {"no answer in time", true, [&] { return failure("deadline-exceeded", "The server did not answer in time."); },
         notSavedOnServer, {}},
        {"write refused while blocked", true, [] { return errorOf(FirebaseWriteBlockedException()); }, notSavedOnServer, {}},
        {"a real fault on the server", true, [&] { return failure("failed-precondition", "The document store is damaged."); },
         {}, QStringLiteral("The document store is damaged.")},
        {"unavailable in this process", false, [&] { return failure("unavailable", "The database is locked."); }, {},
         QStringLiteral("The database is locked.")},
        {"write refused while blocked in this process", false, [] { return errorOf(FirebaseWriteBlockedException()); }, {},
         notSavedHere},
    };
    AppErrorHandler::install();
    AppNavigator &nav = navigator();
    for (const Case &c : cases) {
        // Drops the server followed in the row before, so that the last two rows really run
        // without one.
        NetworkController::resetForTesting();
        // The configured address is passed as a string beside the connection because QUrl turns a
        // host name to lower case. The alert must say "Server-Name" as configured, although the
        // error text in the first row says "server-name".
        if (c.onServer)
            NetworkController::instance().followBackendConnection(
                std::make_shared<cloud::BackendConnection>(QUrl(QStringLiteral("wss://127.0.0.1:9")), QString()), server);
        // An alert left by the row before would otherwise still be the current one, and the
        // message check could pass on old text.
        if (AppSnackBar::current())
            AppSnackBar::current()->dismiss();
        // The task is held, not awaited here: for a dialog row the test itself has to click Close
        // further down before it waits for the end.
        auto showing = AppErrorHandler::present(c.error());
        if (!c.alert.isEmpty()) {
            // An alert must not hold up its caller, so the task has to be finished already, before
            // the event loop has turned once.
            EXPECT_TRUE(showing.isReady()) << c.name;
            EXPECT_FALSE(AppErrorHandler::isDialogShowing()) << c.name;
            ASSERT_NE(AppSnackBar::current(), nullptr) << c.name;
            EXPECT_EQ(AppSnackBar::current()->message(), c.alert) << c.name;
            continue;
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return AppErrorHandler::isDialogShowing(); })) << c.name;
        // The dialog on top: the one closed before may still be on its way out.
        QWidget *dialog = nav.topRoute()->widget();
        // The label is looked up inside the top route only. A search from the navigator could find
        // the label of the previous row's dialog while that one is still closing.
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("errorDialogMessage"))->text(), c.dialog) << c.name;
        dialog->findChild<VyrelButton *>(QStringLiteral("errorDialogClose"))->click();
        // Waiting for the task ends this row's presentation before the next begins; an error
        // arriving while a dialog is open is logged instead of getting its own.
        ASSERT_TRUE(testsupport::waitUntil([&] { return showing.isReady(); })) << c.name;
    }
    // TearDown leaves the NetworkController alone, so the test that pointed it at a server clears
    // it.
    NetworkController::resetForTesting();
}

TEST_F(AppErrorHandlerTest, ALayoutOverflowIsNeitherForwardedNorShown)
{
    QStringList forwarded;
    // Stands for the callback that was installed before the handler's own. Recording what reaches
    // it separates "forwarded" from "shown", which differ for the third report below.
    AppErrorHandler::setPreviousCallbacks(
        [&](const AppErrorHandler::FrameworkErrorReport &report) { forwarded << AppErrorHandler::describe(report.error); },
        nullptr);
    LogCapture log;
    // A report is the error, its stack and a list of details. This one is recognised as a layout
    // overflow and goes nowhere. The next is forwarded and shown, and the one about needing to
    // build is forwarded but not shown.
    AppErrorHandler::handleFrameworkError({errorOf(std::runtime_error("A RenderFlex overflowed.")), QString(),
                                           {QStringLiteral("A RenderFlex overflowed by 42 pixels on the right.")}});
    AppErrorHandler::handleFrameworkError({errorOf(std::runtime_error("paint failed")), QStringLiteral("#0 paint"), {}});
    AppErrorHandler::handleFrameworkError(
        {errorOf(std::runtime_error("Widget cannot be marked as needing to build")), QString(), {}});
    EXPECT_EQ(forwarded, (QStringList{QStringLiteral("paint failed"), QStringLiteral("Widget cannot be marked as needing to build")}));
    // Shown after the frame, never inside the call: only the paint failure, as "text, blank
    // line, stack".
    EXPECT_TRUE(log.captured().isEmpty());
    // Turns the event loop so that the postponed presentation runs. No navigator exists in this
    // test, so the text arrives in the log.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.captured(), QStringList{QStringLiteral("paint failed\n\n#0 paint")});
}

TEST_F(AppErrorHandlerTest, TwoErrorsInOneTurnOpenOneDialogAndLogTheSecond)
{
    AppErrorHandler::install();
    AppNavigator &nav = navigator();
    // Counted before the errors, so the checks hold however many routes a new navigator starts
    // with.
    const int routesBefore = int(nav.routes().size());
    LogCapture log;

    // Both fail in the same turn of the event loop, from work nobody awaited.
    DetachedTask::start([]() -> QCoro::Task<void> {
        // The co_await on a finished task makes this lambda a coroutine. Without a co_ keyword it
        // would be a plain function, and the throw would leave the call itself before
        // DetachedTask::start had a task to watch.
        co_await QCoro::Task<void>([]() -> QCoro::Task<void> { co_return; }());
        throw std::runtime_error("first failure");
    }());
    // Handed in before the event loop turns, so the dialog for the first error has had no chance
    // to be answered. The second must not stack another dialog; it is logged with its stack after
    // a blank line.
    AppErrorHandler::handleUncaughtError(errorOf(std::runtime_error("second failure")), QStringLiteral("#0 main"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !log.captured().isEmpty(); }));

    EXPECT_TRUE(AppErrorHandler::isDialogShowing());
    // One more route, not two: a single dialog for both errors.
    EXPECT_EQ(int(nav.routes().size()), routesBefore + 1);
    EXPECT_EQ(log.captured(), QStringList{QStringLiteral("second failure\n\n#0 main")});
    auto *message = nav.findChild<QLabel *>(QStringLiteral("errorDialogMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("first failure"));
    EXPECT_EQ(nav.findChild<QLabel *>(QStringLiteral("errorDialogTitle"))->text(), QStringLiteral("AN ERROR OCCURRED"));

    // The barrier and the back action leave it open; Copy copies exactly the text; Close closes.
    nav.handleBackRequest();
    EXPECT_EQ(int(nav.routes().size()), routesBefore + 1);
    nav.findChild<VyrelButton *>(QStringLiteral("errorDialogCopy"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first failure"));
    ASSERT_NE(AppSnackBar::current(), nullptr);
    EXPECT_EQ(AppSnackBar::current()->message(), QStringLiteral("Copied to clipboard"));
    nav.findChild<VyrelButton *>(QStringLiteral("errorDialogClose"))->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !AppErrorHandler::isDialogShowing(); }));

    // With the dialog gone the next error gets a dialog of its own.
    AppErrorHandler::handleUncaughtError(errorOf(std::runtime_error("third failure")), QString());
    ASSERT_TRUE(testsupport::waitUntil([] { return AppErrorHandler::isDialogShowing(); }));
}

TEST_F(AppErrorHandlerTest, APartThatFailsToBuildIsReplacedByTheFallbackText)
{
    LogCapture log;
    QWidget parent;
    // The builder's exception must not reach the caller, who gets a fallback widget under the
    // given parent instead. The error itself is reported separately, which is why the log is
    // polled below rather than read at once.
    QWidget *built = AppErrorHandler::buildOrFallback([]() -> QWidget * { throw std::runtime_error("no rows"); }, &parent);
    auto *fallback = qobject_cast<AppErrorFallbackWidget *>(built);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->parent(), &parent);
    EXPECT_EQ(fallback->text(), QStringLiteral("This section could not be loaded."));
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.captured().contains(QStringLiteral("no rows")); }));

    // A builder that succeeds gets its own widget back, not wrapped in anything.
    QWidget *ok = AppErrorHandler::buildOrFallback([] { return new QLabel(QStringLiteral("rows")); }, &parent);
    EXPECT_NE(qobject_cast<QLabel *>(ok), nullptr);
}

TEST_F(AppErrorHandlerTest, ARouteWhosePageOrPopupThrowsWhileBuildingShowsTheFallbackAndTheError)
{
    AppErrorHandler::install();
    AppNavigator &nav = navigator();
    nav.push(new AppPageRoute([]() -> QWidget * { throw std::runtime_error("orders page failed"); }), false);
    // Read before the event loop turns: once the error dialog opens, it is the top route and the
    // failed page lies beneath it.
    auto *fallback = qobject_cast<AppErrorFallbackWidget *>(nav.topRoute()->widget());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->text(), QStringLiteral("This section could not be loaded."));
    ASSERT_TRUE(testsupport::waitUntil([&] { return AppErrorHandler::isDialogShowing(); }));
    EXPECT_EQ(nav.findChild<QLabel *>(QStringLiteral("errorDialogMessage"))->text(), QStringLiteral("orders page failed"));
    nav.findChild<VyrelButton *>(QStringLiteral("errorDialogClose"))->click();
    // The first dialog has to be gone before the next failure, or that error would only be logged
    // and the last check would find the old dialog.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !AppErrorHandler::isDialogShowing(); }));

    // A sheet or dialog whose content throws keeps its layer and shows the text inside it.
    nav.push(new VyrelDialogRoute([](VyrelDialogRoute *) -> QWidget * { throw std::runtime_error("sheet failed"); }),
             false);
    // Here the route's widget is the dialog layer and the fallback sits somewhere inside it, hence
    // findChild rather than the cast used for the page.
    EXPECT_NE(nav.topRoute()->widget()->findChild<AppErrorFallbackWidget *>(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return AppErrorHandler::isDialogShowing(); }));
}

TEST_F(AppErrorHandlerTest, AGuardedOperationTimesOutAfterNinetySecondsAndClearsTheBusyState)
{
    // Installed before the operation starts, so its 91-second delay is measured on this clock and
    // the test passes through it without waiting.
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    // Gives the timeout message a window to appear in.
    navigator();
    QList<bool> busy;
    bool operationFinished = false;

    auto run = GuardedOperation::run<int>(
        [&]() -> QCoro::Task<int> {
            // One second longer than the limit, so the timeout comes first and the operation still
            // ends within the test, while the locals it captured by reference exist.
            co_await AppClock::instance().delay(91s);
            operationFinished = true;
            co_return 7;
        },
        [&](bool value) { busy << value; });
    EXPECT_EQ(busy, QList<bool>{true});
    // 89,999 ms is one millisecond short of the limit, so the run is still pending; the next step
    // makes exactly 90,000 ms and ends it. That pins the limit from both sides.
    clock->advance(89'999ms);
    EXPECT_FALSE(run.isReady());
    clock->advance(1ms);
    // No value stands for "timed out" here: the caller gets nullopt, never the 7 that arrives
    // later.
    EXPECT_EQ(resultOf(run), std::nullopt);
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    ASSERT_NE(AppSnackBar::current(), nullptr);
    EXPECT_EQ(AppSnackBar::current()->message(), QStringLiteral("The operation timed out. Please try again."));

    // It runs on; its late result is dropped.
    clock->advance(1s);
    EXPECT_TRUE(operationFinished);
    EXPECT_EQ(busy, (QList<bool>{true, false}));
}

TEST_F(AppErrorHandlerTest, AGuardedOperationThatFailsPresentsTheErrorAndReturnsNothing)
{
    LogCapture log;
    QList<bool> busy;
    // With no co_ keyword this lambda is an ordinary function, so it throws when called and never
    // returns a task. The run has to catch that too, and still clear the busy state.
    auto run = GuardedOperation::run<int>([]() -> QCoro::Task<int> { throw std::runtime_error("summary failed"); },
                                          [&](bool value) { busy << value; });
    EXPECT_EQ(resultOf(run), std::nullopt);
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    // The guarded run presents the error itself, and with no navigator in this test it shows up as
    // one log line.
    EXPECT_EQ(log.captured(), QStringList{QStringLiteral("summary failed")});
}

} // namespace
