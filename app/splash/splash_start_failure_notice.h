#pragma once

#include "app/app_namespace.h"
#include "core/firebase/firebase_bootstrap.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace common {
class AppSecondaryButton;
}

namespace app {

// What the splash shows when the back end could not be brought up: the cause, naming what
// failed (the database file, the firm's server by its address, a setting). There is no retry:
// the back end is brought up once per run, so the user mends the cause (mounts the share,
// corrects the address, closes the other program) and starts the application again, or goes on
// with what works without the back end: the configurator, in the local-only mode.
class SplashStartFailureNotice : public QWidget {
    Q_OBJECT

public:
    SplashStartFailureNotice(const FirebaseBootstrap::StartFailure &failure, std::function<void()> onContinueLocalOnly,
                             QWidget *parent = nullptr);

    QString messageKey() const { return failure_.messageKey; }
    QLabel *message() const { return message_; }
    common::AppSecondaryButton *continueButton() const { return continue_; }

    // The failure's sentence for the screen: a path or an address is one word there, so the
    // line is never broken inside it after a "/".
    static QString displayText(const FirebaseBootstrap::StartFailure &failure);

private:
    FirebaseBootstrap::StartFailure failure_;
    QLabel *message_;
    common::AppSecondaryButton *continue_;
};

} // namespace app
