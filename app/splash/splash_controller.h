#pragma once

#include "app/app_namespace.h"
#include "app/splash/splash_boot_result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace app {

// The splash's work: checks the connection, starts the authentication, binds the controllers
// the first screens need and decides where the launch goes. Its one observable value is the
// status line's translation key.
class SplashController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY statusKeyChanged)

public:
    static constexpr std::chrono::milliseconds kMinimumStepDuration{120};
    static constexpr std::chrono::seconds kConnectivityLimit{20};

    static SplashController &instance();
    // Tests: puts the status line back to its first key.
    static void resetForTesting();

    QString statusKey() const { return statusKey_; }

    // One boot pass: the connectivity check under its limit, then the authentication and the
    // destination. A failed check or authentication is part of the result, not an error.
    QCoro::Task<SplashBootResult> resolveBootResult();

    // The user read why the back end could not be brought up and goes on without it: the next
    // passes run the local-only mode the start-up already set up instead of stopping there.
    void acceptLocalOnly();

Q_SIGNALS:
    void statusKeyChanged();

private:
    using StepAction = std::function<QCoro::Task<void>()>;

    SplashController() = default;

    void setStatusKey(const QString &key);
    // Shows `key` until the action (if any) has finished and at least the minimum step time has
    // passed, whichever is later: every status line stays readable.
    QCoro::Task<void> runStep(QString key, StepAction action);
    QCoro::Task<void> runAuthInitializationSteps(QCoro::Task<void> &initialization);

    QString statusKey_ = QStringLiteral("splash_status_checking_connectivity");
    bool localOnlyAccepted_ = false;
};

} // namespace app
