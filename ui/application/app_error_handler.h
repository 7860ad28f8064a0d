#pragma once

#include "ui/ui_namespace.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QWidget;

namespace ui {

class AppNavigator;

// The app's own rules for errors that nothing else caught. It drops the errors the user must not
// see (calls to platform channels the desktop does not serve, the connectivity block that the
// blocking overlay already shows, refusals while nobody is signed in or while a session ends),
// logs the rest and shows them in one error dialog at a time, after the current frame.
//
// Three boundaries report here: errors of the screen framework (`handleFrameworkError`, also fed
// by the host with errors that escaped a slot or an event handler), errors of work nobody awaits
// (`handleUncaughtError`, fed by DetachedTask) and screen parts that fail to build
// (`buildOrFallback`).
class AppErrorHandler {
public:
    // An error the screen framework caught while laying out, painting or building.
    struct FrameworkErrorReport {
        std::exception_ptr error;
        QString stackTrace;
        // The report's diagnostic lines (a layout overflow says "overflowed by" in one of them).
        QStringList diagnostics;
    };
    using FrameworkCallback = std::function<void(const FrameworkErrorReport &)>;
    using UncaughtCallback = std::function<void(std::exception_ptr, const QString &stackTrace)>;
    // Shows the error dialog over `navigator`; completes when it closes.
    using DialogPresenter = std::function<QCoro::Task<void>(AppNavigator *navigator, QString message)>;
    // Shows a passing alert over `navigator`, for failures the user can do nothing about but wait
    // or retry.
    using NoticePresenter = std::function<void(AppNavigator *navigator, QString message)>;

    // What the error rules need to know about the signed-in session.
    struct SessionState {
        std::function<bool()> isSignedIn;
        // A voluntary sign-out or a remote revocation is being handled.
        std::function<bool()> isEndingSession;
        // The account layer's own refusal and unavailability errors.
        std::function<bool(std::exception_ptr)> isAuthFirestoreAccessError;
    };

    // Called once, second in the start-up: takes over the framework and uncaught-error hooks,
    // keeping what was installed before to forward to.
    static void install();
    static bool isInstalled();

    static void handleFrameworkError(const FrameworkErrorReport &report);
    // Always handled.
    static void handleUncaughtError(std::exception_ptr error, const QString &stackTrace = QString());
    // The widget `build` makes, or, when building throws, the fallback text (the error is
    // presented after the frame unless it is one of the dropped ones).
    static QWidget *buildOrFallback(const std::function<QWidget *()> &build, QWidget *parent = nullptr);

    // Shows the error in the dialog when none is open and the root navigator exists; otherwise
    // writes it to the debug log. Dropped errors do neither. The firm's server being out of reach
    // is no fault: a passing alert names the server instead of the dialog.
    static QCoro::Task<void> present(std::exception_ptr error, QString stackTrace = QString());
    // After the current frame, never from inside a build, layout or paint.
    static void presentAfterFrame(std::exception_ptr error, QString stackTrace = QString());
    // The error's text, and the stack trace after two line breaks when there is one.
    static QString format(std::exception_ptr error, const QString &stackTrace);
    // A back-end failure by its message alone: its plugin and code are for the log, not the user.
    static QString describe(std::exception_ptr error);

    static bool isDialogShowing();

    static void setDialogPresenter(DialogPresenter presenter);
    static void setNoticePresenter(NoticePresenter presenter);
    static void setSessionState(SessionState state);
    // What ran before `install` (the default prints framework reports to the debug log).
    static void setPreviousCallbacks(FrameworkCallback framework, UncaughtCallback uncaught);

    static void resetForTesting();

private:
    static bool shouldSuppress(std::exception_ptr error);
    static bool isBuildPhaseMarkNeedsBuild(std::exception_ptr error);
    static bool isLayoutOverflow(const FrameworkErrorReport &report);
};

} // namespace ui
