#pragma once

#include "app/app_namespace.h"

#include <QWidget>

class QLabel;

namespace app {

// What the splash shows when the database cannot be used: the reason, naming the file. There
// is no retry: the back end is brought up once per run, so the user mends the cause (mounts the
// share, closes the other program, restores a backup) and starts the application again.
class SplashDatabaseNotice : public QWidget {
    Q_OBJECT

public:
    SplashDatabaseNotice(const QString &messageKey, const QString &file, QWidget *parent = nullptr);

    QString messageKey() const { return messageKey_; }
    QLabel *message() const { return message_; }

private:
    QString messageKey_;
    QLabel *message_;
};

} // namespace app
