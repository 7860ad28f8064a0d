#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug log lines written while it exists.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }

    QStringList captured() const { return lines(); }
    int count(const QString &line) const { return int(lines().count(line)); }

private:
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        lines().append(message);
    }

    QtMessageHandler previous_;
};
