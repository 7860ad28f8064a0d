#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::auth {

// Tells a signed-out user why the last session on this computer ended: another device signed in
// with the account, or an administrator ended it. Shown while the notice is pending; it has no
// close control and goes when the notice is cleared.
class LoginSessionRevocationBanner : public QWidget {
    Q_OBJECT

public:
    explicit LoginSessionRevocationBanner(QWidget *parent = nullptr);

    QLabel *messageLabel() const { return message_; }
    // Null when the line is not shown.
    QLabel *deviceLabel() const { return device_; }
    QLabel *ipLabel() const { return ip_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QLabel *message_ = nullptr;
    QLabel *device_ = nullptr;
    QLabel *ip_ = nullptr;
};

} // namespace features::auth
