/*
 * Turns a plan item's kind, id and source day into a compact JSON payload for drag and drop, and
 * reads it back. Reading refuses a payload that does not name one of the two kinds and a non-empty
 * id.
 */
#include "features/assembly_plan/widgets/assembly_plan_drag_mime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace features::assembly_plan {

QMimeData *AssemblyPlanDragMime::toMimeData() const
{
    QJsonObject json;
    json.insert(QStringLiteral("kind"), kind == Kind::order ? QStringLiteral("order") : QStringLiteral("reservation"));
    json.insert(QStringLiteral("id"), id);
    // A missing key reads back as an empty string, so an item without a source day survives the
    // round trip unchanged.
    if (!sourceDateKey.isEmpty())
        json.insert(QStringLiteral("sourceDateKey"), sourceDateKey);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), QJsonDocument(json).toJson(QJsonDocument::Compact));
    return data;
}

std::optional<AssemblyPlanDragMime> AssemblyPlanDragMime::fromMimeData(const QMimeData *data)
{
    const QString type = QString::fromLatin1(kMimeType);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(data->data(type));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    AssemblyPlanDragMime mime;
    const QString kind = json.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("order"))
        mime.kind = Kind::order;
    else if (kind == QLatin1String("reservation"))
        mime.kind = Kind::reservation;
    else
        return std::nullopt;
    mime.id = json.value(QStringLiteral("id")).toString();
    mime.sourceDateKey = json.value(QStringLiteral("sourceDateKey")).toString();
    // toString gives an empty string for a missing or non-string value, so an id written as a
    // number is refused here too.
    if (mime.id.isEmpty())
        return std::nullopt;
    return mime;
}

} // namespace features::assembly_plan
