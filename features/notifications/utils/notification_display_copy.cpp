/*
 * Picks a notification's texts from an inbox entry and its payload. Display texts are trimmed
 * first, so one made of blanks counts as missing and the next choice is taken.
 * resolveAndroidBody() puts the result of resolveSubtitle() first, and the platforms' show()
 * methods look for it there before adding the subtitle themselves.
 */
#include "features/notifications/utils/notification_display_copy.h"
#include "features/features_namespace.h"

#include <QStringList>

namespace features::notifications {

namespace {

const QString kJoiner = QStringLiteral(" · ");

QString trimmed(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// Both non-empty parts joined, else the one that is there, else empty.
QString joinPair(const QString &first, const QString &second)
{
    if (!first.isEmpty() && !second.isEmpty())
        return first + kJoiner + second;
    return first.isEmpty() ? second : first;
}

} // namespace

QString NotificationDisplayCopy::resolveTitle(const std::optional<QString> &entryTitle, const NotificationPayload &payload)
{
    const QString title = trimmed(entryTitle);
    if (!title.isEmpty())
        return title;
    // Only a stage change has a second choice, its stage name; otherwise the raw type stands in.
    if (payload.type() == QString::fromLatin1(NotificationPayload::kTypeProductionStageChanged)) {
        const QString stage = trimmed(payload.stageName());
        if (!stage.isEmpty())
            return stage;
    }
    return payload.type().value_or(QString());
}

QString NotificationDisplayCopy::resolveSubtitle(const NotificationPayload &payload)
{
    return joinPair(trimmed(payload.orderNumber()), trimmed(payload.workOrderLabel()));
}

QString NotificationDisplayCopy::resolveAndroidBody(const std::optional<QString> &entryBody, const NotificationPayload &payload)
{
    const QString body = trimmed(entryBody);
    QString metrics = joinPair(trimmed(payload.volumeLabel()), trimmed(payload.materialLabel()));
    if (metrics.isEmpty())
        metrics = body;

    QStringList lines;
    // Order "A-12" without a label, customer "C1", volume "3" and material "Oak" give the lines
    // "A-12", "C1" and "3 · Oak".
    for (const QString &line : {resolveSubtitle(payload), trimmed(payload.customerTitle()), metrics}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines.isEmpty() ? body : lines.join(QLatin1Char('\n'));
}

} // namespace features::notifications
