#pragma once

#include "features/features_namespace.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// The orders feature's device caches in the preferences: under one key, either a list of JSON
// texts (orders, financial records) or one JSON text (revisions). A value that does not decode is
// never silently overwritten: the next write moves it to the key's backup first, where it stays
// for whoever wants to look at it, and the same session end that drops the caches drops it.
class DeviceListCache {
public:
    using Writes = QList<QPair<QString, QJsonValue>>;

    // "<base>.unreadable" plus the firm part of the key, if any: a key of its own base, so the firm
    // key bookkeeping never mistakes it for a stale firm's cache.
    static QString backupKeyFor(const QString &key);
    static QString backupBaseFor(const char *base);

    // The list's texts; none when something is stored there that is not a list of texts.
    static std::optional<QStringList> readList(const QString &key);
    // The texts to rewrite. A stored value that is not a list of texts is added to `writes` as
    // the backup and the list starts empty.
    static QStringList listForRewrite(const QString &key, Writes &writes);

    // One entry as a JSON map; throws core::FormatException for text that is not one.
    static QJsonObject parseEntry(const QString &entry);
    // The entry's "id"; empty for an entry that is not a JSON map with a text "id".
    static QString entryId(const QString &entry);
    static QString encode(const QJsonObject &json);

    // The first entry with `id` replaced in place, else `entry` put first.
    static void upsert(QStringList &entries, const QString &id, const QString &entry);

    // Every write in one go: the backup and the rewrite reach the file together or not at all.
    static void write(const QString &key, const QJsonValue &value, Writes writes);
};

} // namespace features::orders
