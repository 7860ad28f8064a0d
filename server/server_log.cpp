#include "server/server_log.h"

#include <QDateTime>
#include <QMutex>

#include <cstdio>

namespace server {

namespace {

QString quoted(const QString &value)
{
    bool plain = !value.isEmpty();
    for (const QChar c : value) {
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('=') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            plain = false;
    }
    if (plain)
        return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        // A line break in a value must not start a forged line of its own.
        out += c.unicode() < 0x20 ? QLatin1Char(' ') : c;
    }
    return out + QLatin1Char('"');
}

} // namespace

QString ServerLog::format(const char *name, std::initializer_list<Field> fields)
{
    QString line = QStringLiteral("korvaline-server time=") + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)
                   + QStringLiteral(" event=") + QString::fromLatin1(name);
    for (const Field &field : fields)
        line += QLatin1Char(' ') + QString::fromLatin1(field.first) + QLatin1Char('=') + quoted(field.second);
    return line;
}

void ServerLog::event(const char *name, std::initializer_list<Field> fields)
{
    static QMutex mutex;
    const QByteArray line = format(name, fields).toUtf8() + '\n';
    QMutexLocker lock(&mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace server
