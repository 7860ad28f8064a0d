#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

// Collects the log lines written while it exists.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }

    // Every line, whatever its level.
    QStringList captured() const
    {
        QStringList all;
        for (const auto &line : lines())
            all.append(line.second);
        return all;
    }
    // The lines at warning level and above: what the application writes on standard error.
    QStringList warnings() const
    {
        QStringList found;
        for (const auto &line : lines()) {
            if (line.first != QtDebugMsg && line.first != QtInfoMsg)
                found.append(line.second);
        }
        return found;
    }
    int count(const QString &line) const { return int(captured().count(line)); }

private:
    static QList<std::pair<QtMsgType, QString>> &lines()
    {
        static QList<std::pair<QtMsgType, QString>> collected;
        return collected;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        lines().append({type, message});
    }

    QtMessageHandler previous_;
};
