#pragma once

#include "app/app_namespace.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace app {

class ConnectivityRetryButton;

// What the splash shows when the start-up check failed for good: a short explanation and the
// retry button (without a spinner of its own: the splash shows its indicator while retrying).
class SplashConnectivityNotice : public QWidget {
    Q_OBJECT

public:
    // `serverAddress` fills in a key that names the firm's server.
    SplashConnectivityNotice(const QString &messageKey, const QString &serverAddress, bool isRetrying,
                             std::function<void()> onRetry, QWidget *parent = nullptr);

    QString messageKey() const { return messageKey_; }
    QLabel *message() const { return message_; }
    ConnectivityRetryButton *retryButton() const { return retry_; }

private:
    QString messageKey_;
    QString serverAddress_;
    QLabel *message_;
    ConnectivityRetryButton *retry_;
};

} // namespace app
