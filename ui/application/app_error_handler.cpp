/*
 * Sorts errors into those dropped, those logged and those shown to the user. The framework and
 * uncaught-error handlers filter with shouldSuppress(), forward to the callback that was there
 * before, then queue the error through presentAfterFrame(); buildOrFallback() queues without
 * forwarding. On a later turn of the event loop present() filters again and picks a notice, the
 * dialog or the debug log. All of them share one HandlerState, whose presenters and session hooks
 * may still be unset when an error arrives.
 */
#include "ui/application/app_error_handler.h"
#include "ui/ui_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/services/backend_outage.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/firebase_write_blocked_exception.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_description.h"
#include "engine/event_errors.h"
#include "engine/missing_plugin_exception.h"
#include "ui/application/app_error_fallback_widget.h"
#include "ui/navigation/navigation_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include "core/startup/hook_audit.h"

namespace ui {

namespace {

// One error dialog at a time rests on dialogShowing. The default previousFramework logs the
// report, while previousUncaught starts empty, so by default an uncaught error goes straight on to
// presentAfterFrame().
struct HandlerState {
    bool installed = false;
    bool dialogShowing = false;
    AppErrorHandler::DialogPresenter presenter;
    AppErrorHandler::NoticePresenter noticePresenter;
    AppErrorHandler::SessionState session;
    AppErrorHandler::FrameworkCallback previousFramework = [](const AppErrorHandler::FrameworkErrorReport &report) {
        qDebug().noquote() << AppErrorHandler::format(report.error, report.stackTrace);
    };
    AppErrorHandler::UncaughtCallback previousUncaught;
};

// A function-local static is built on first use, so the state is ready even for code that runs
// during static initialisation.
HandlerState &state()
{
    static HandlerState handler;
    return handler;
}

const core::HookAudit::Registration errorHandlerAudit("AppErrorHandler", [](core::HookAudit::Sheet &sheet) {
    const HandlerState &handler = state();
    sheet.hook("dialogPresenter", handler.presenter);
    sheet.hook("noticePresenter", handler.noticePresenter);
    sheet.hook("session.isSignedIn", handler.session.isSignedIn);
    sheet.hook("session.isEndingSession", handler.session.isEndingSession);
    sheet.hook("session.isAuthFirestoreAccessError", handler.session.isAuthFirestoreAccessError);
});

const QString kMissingPluginName = QStringLiteral("MissingPluginException");
const QString kNoImplementation = QStringLiteral("No implementation found for method");
// The framework's two reports of a rebuild requested while the tree is being built.
const QString kRebuildDuringBuild = QStringLiteral("called during build");
const QString kCannotBeMarked = QStringLiteral("cannot be marked as needing to build");
const QString kPermissionDenied = QStringLiteral("permission-denied");

// Calling an empty std::function throws, so a session hook that was not set answers with the
// fallback instead.
bool callOr(const std::function<bool()> &predicate, bool fallback)
{
    return predicate ? predicate() : fallback;
}

// What to tell the user when `error` only means that the firm's server is out of reach; empty
// for anything else, and always with the back end in this process, where it is a fault.
QString serverOutageNotice(std::exception_ptr error)
{
    if (BackendOutage::serverAddress().isEmpty())
        return QString();
    try {
        // Rethrowing is how the type held by an exception_ptr is found. A blocked write yields its
        // own text at once; a back-end error must also pass isOutage(), or the result stays empty.
        std::rethrow_exception(error);
    } catch (const FirebaseWriteBlockedException &e) {
        return QString::fromUtf8(e.what());
    } catch (const cloud::BackEndException &e) {
        if (BackendOutage::isOutage(e))
            return BackendOutage::outageText(e.code(), e.message());
    } catch (...) {
    }
    return QString();
}

} // namespace

void AppErrorHandler::install()
{
    HandlerState &handler = state();
    if (handler.installed)
        return;
    // A second call returns above, so the two hooks below are set once until resetForTesting()
    // clears the flag.
    handler.installed = true;
    DetachedTask::setUncaughtErrorSink([](std::exception_ptr error) { handleUncaughtError(error); });
    // A slot or event handler that threw: the host caught it where the event was delivered.
    engine::setEventErrorHandler([](std::exception_ptr error) { handleFrameworkError({error, QString(), {}}); });
}

bool AppErrorHandler::isInstalled()
{
    return state().installed;
}

void AppErrorHandler::handleFrameworkError(const FrameworkErrorReport &report)
{
    // Overflow reports leave before the forwarding below, so they reach neither the previous
    // callback nor the dialog.
    if (isLayoutOverflow(report))
        return;
    if (shouldSuppress(report.error))
        return;
    if (const auto &previous = state().previousFramework)
        previous(report);
    // A rebuild requested during a build has been forwarded by now, but it opens no dialog.
    if (!isBuildPhaseMarkNeedsBuild(report.error))
        presentAfterFrame(report.error, report.stackTrace);
}

void AppErrorHandler::handleUncaughtError(std::exception_ptr error, const QString &stackTrace)
{
    if (shouldSuppress(error))
        return;
    if (const auto &previous = state().previousUncaught)
        previous(error, stackTrace);
    presentAfterFrame(error, stackTrace);
}

QWidget *AppErrorHandler::buildOrFallback(const std::function<QWidget *()> &build, QWidget *parent)
{
    // The failure is carried out of the catch block, so presenting it and making the fallback
    // happen after the handler has ended. A null result from build() is no failure: it is returned
    // as it is, without a fallback.
    std::exception_ptr failure;
    try {
        QWidget *built = build();
        if (built && parent)
            built->setParent(parent);
        return built;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shouldSuppress(failure))
        presentAfterFrame(failure, QString());
    // With a null parent the caller owns the fallback, as it does a built widget that has no
    // parent.
    return new AppErrorFallbackWidget(parent);
}

QCoro::Task<void> AppErrorHandler::present(std::exception_ptr error, QString stackTrace)
{
    // Checked again although the callers have filtered: the session may have ended between
    // queueing and this turn, and a direct call has passed no filter at all.
    if (shouldSuppress(error) || isBuildPhaseMarkNeedsBuild(error))
        co_return;
    HandlerState &handler = state();
    AppNavigator *navigator = NavigationService::navigator();
    const QString notice = serverOutageNotice(error);
    // The notice neither reads nor sets dialogShowing, so it can appear while a dialog is open.
    // Without a navigator or a notice presenter the outage falls through to the dialog or the log.
    if (!notice.isEmpty() && navigator && handler.noticePresenter) {
        qDebug().noquote() << QStringLiteral("Out of reach of the server: ") + describeError(error);
        handler.noticePresenter(navigator, notice);
        co_return;
    }
    const QString text = format(error, stackTrace);
    if (!handler.dialogShowing && navigator && handler.presenter) {
        // Set before the presenter runs, so an error arriving while the dialog is open finds the
        // flag and is logged, not queued for later. The guard clears it when the coroutine ends,
        // also when the presenter throws.
        handler.dialogShowing = true;
        const auto closed = qScopeGuard([] { state().dialogShowing = false; });
        auto showing = handler.presenter(navigator, text);
        co_await showing;
        co_return;
    }
    // A dialog is open already, or there is nothing to show one in: the log keeps it.
    qDebug().noquote() << text;
}

void AppErrorHandler::presentAfterFrame(std::exception_ptr error, QString stackTrace)
{
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is no event loop to wait for, so the error is logged at
    // once.
    if (!application) {
        qDebug().noquote() << format(error, stackTrace);
        return;
    }
    // Queued behind everything the current turn of the event loop still has to lay out and
    // paint; no repaint is asked for.
    QTimer::singleShot(0, application, [error, stackTrace] {
        // Error and trace go in as parameters, which the coroutine frame copies. Captures would
        // live in the temporary lambda, which is gone once the coroutine has suspended.
        DetachedTask::start([](std::exception_ptr e, QString s) -> QCoro::Task<void> {
            auto presenting = present(e, s);
            co_await presenting;
        }(error, stackTrace));
    });
}

QString AppErrorHandler::format(std::exception_ptr error, const QString &stackTrace)
{
    // For example, message "Save failed" with trace "main" gives "Save failed", an empty line,
    // then "main".
    QString text = describe(error);
    if (!stackTrace.isEmpty())
        text += QStringLiteral("\n\n") + stackTrace;
    return text;
}

QString AppErrorHandler::describe(std::exception_ptr error)
{
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const cloud::BackEndException &e) {
            // An empty message falls through to describeError(), as a null error and other
            // exception types do.
            if (!e.message().isEmpty())
                return e.message();
        } catch (...) {
        }
    }
    return describeError(error);
}

bool AppErrorHandler::isDialogShowing()
{
    return state().dialogShowing;
}

void AppErrorHandler::setDialogPresenter(DialogPresenter presenter)
{
    state().presenter = std::move(presenter);
}

void AppErrorHandler::setNoticePresenter(NoticePresenter presenter)
{
    state().noticePresenter = std::move(presenter);
}

void AppErrorHandler::setSessionState(SessionState session)
{
    state().session = std::move(session);
}

void AppErrorHandler::setPreviousCallbacks(FrameworkCallback framework, UncaughtCallback uncaught)
{
    state().previousFramework = std::move(framework);
    state().previousUncaught = std::move(uncaught);
}

void AppErrorHandler::resetForTesting()
{
    // Assigned in place, so references from state() stay valid. The defaults return with it, and
    // install() can run again.
    state() = HandlerState{};
    DetachedTask::setUncaughtErrorSink(nullptr);
    engine::setEventErrorHandler(nullptr);
}

// Answers true for an error to drop. A null error is dropped, then missing plugins by type or
// text, then the rules for the exception's type, and last the account layer's own test.
bool AppErrorHandler::shouldSuppress(std::exception_ptr error)
{
    if (!error)
        return true;
    const HandlerState &handler = state();
    const QString text = describe(error);

    bool missingPlugin = false;
    try {
        std::rethrow_exception(error);
    } catch (const engine::MissingPluginException &) {
        missingPlugin = true;
    } catch (...) {
    }
    // The text is matched as well as the type, so a missing-plugin error that arrives as another
    // exception is dropped too.
    if (missingPlugin || text.contains(kMissingPluginName) || text.contains(kNoImplementation)) {
        qDebug().noquote() << QStringLiteral("Suppressed missing plugin: ") + text;
        return true;
    }

    try {
        std::rethrow_exception(error);
    } catch (const FirebaseWriteBlockedException &) {
        // A change that was not saved: the overlay says the server is gone, but only this says
        // the user's work did not reach it.
        return false;
    } catch (const FirebaseConnectivityBlockedException &) {
        return true;
    } catch (const cloud::BackEndException &e) {
        // Other codes, such as "unavailable", are kept. A "permission-denied" is dropped while a
        // session is ending, or once Firebase is initialised and nobody is signed in.
        if (e.code() != kPermissionDenied)
            return false;
        if (callOr(handler.session.isEndingSession, false))
            return true;
        // An unset isSignedIn hook counts as signed out, so after initialisation refusals are
        // dropped until the hook is set.
        return FirebaseBootstrap::isInitialized() && !callOr(handler.session.isSignedIn, false);
    } catch (...) {
    }

    // Reached by exception types not named above, since those branches all return. A match is
    // still kept while a user is signed in or before Firebase is initialised.
    if (handler.session.isAuthFirestoreAccessError && handler.session.isAuthFirestoreAccessError(error))
        return FirebaseBootstrap::isInitialized() && !callOr(handler.session.isSignedIn, false);
    return false;
}

bool AppErrorHandler::isBuildPhaseMarkNeedsBuild(std::exception_ptr error)
{
    // Recognised by wording alone, case-sensitively, so the two constants must match the text of
    // the reports.
    const QString text = describe(error);
    return text.contains(kRebuildDuringBuild) || text.contains(kCannotBeMarked);
}

bool AppErrorHandler::isLayoutOverflow(const FrameworkErrorReport &report)
{
    // One matching line is enough; a report without diagnostics, such as those from the event
    // error hook, is never an overflow.
    for (const QString &line : report.diagnostics) {
        if (line.contains(QLatin1String("overflowed by")))
            return true;
    }
    return false;
}

} // namespace ui
