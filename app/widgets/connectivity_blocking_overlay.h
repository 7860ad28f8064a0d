#pragma once

#include "app/app_namespace.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace ui { class AppDuziva; }

namespace app {

class ConnectivityRetryButton;

// The full-window screen shown while the back end cannot be reached: an icon, what is wrong,
// what to do, and "Try Again".
class ConnectivityBlockingOverlay : public QWidget {
    Q_OBJECT

public:
    ConnectivityBlockingOverlay(std::function<void()> onRetry, QWidget *parent = nullptr);

    // `serverAddress` stands for "{server}" in the texts: the firm's server they speak of.
    void setState(const QString &titleKey, const QString &messageKey, bool isChecking,
                  const QString &serverAddress = QString());

    QString titleText() const;
    QString messageText() const;
    ConnectivityRetryButton *retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The text of `key` in the current language; the hidden overlay keeps empty texts.
    QString translated(const QString &key) const;
    void relabel();
    void restyle();

    bool isChecking_ = false;
    QString titleKey_;
    QString messageKey_;
    QString serverAddress_;
    AppDuziva *icon_;
    QLabel *title_;
    QLabel *message_;
    ConnectivityRetryButton *retry_;
};

} // namespace app
