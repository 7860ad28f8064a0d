#pragma once

#include "core/models/connectivity_check_result.h"

#include <QObject>
#include <QString>

#include <optional>

// The app's observable state of its connection to the back end, as the last applied check
// left it. Connectivity checks feed it; the blocking overlay reads it.
class NetworkController : public QObject {
    Q_OBJECT

public:
    static NetworkController &instance();
    static void resetForTesting();

    bool isFirebaseReachable() const { return isFirebaseReachable_; }
    bool isBlocked() const { return isBlocked_; }
    const QString &blockedTitleKey() const { return blockedTitleKey_; }
    const QString &blockedMessageKey() const { return blockedMessageKey_; }
    std::optional<ConnectivityFailureReason> failureReason() const { return failureReason_; }

    void applyCheckResult(const ConnectivityCheckResult &result);

Q_SIGNALS:
    void stateChanged();

private:
    NetworkController() = default;

    bool isFirebaseReachable_ = true;
    bool isBlocked_ = false;
    QString blockedTitleKey_;
    QString blockedMessageKey_;
    std::optional<ConnectivityFailureReason> failureReason_;
};
