#pragma once

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace authtest {

// The one-time codes of the messages for `mode` in the outbox folder `outboxDir`, oldest first.
inline QStringList outboxCodesIn(const QString &outboxDir, const QString &mode)
{
    QStringList found;
    const QDir outbox(outboxDir);
    static const QRegularExpression code(QStringLiteral("oobCode=([A-Za-z0-9_-]+)"));
    for (const QString &name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.contains(QStringLiteral("mode=") + mode))
            continue;
        const auto match = code.match(text);
        if (match.hasMatch())
            found << match.captured(1);
    }
    return found;
}

} // namespace authtest
