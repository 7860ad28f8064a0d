/*
 * Keeps lists of JSON texts in the device preferences and sets aside a value that cannot be
 * decoded. A rewrite is a chain: listForRewrite gives the current texts and may queue a backup in
 * the caller's writes, upsert changes the list, and write adds the new value and stores the lot.
 * The same writes list has to be carried from the first step to the last, or the queued backup is
 * lost.
 */
#include "features/orders/store/device_list_cache.h"

#include "core/stores/local_preferences.h"
#include "core/utils/format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace features::orders {

namespace {

const QString kBackupSuffix = QStringLiteral(".unreadable");

} // namespace

QString DeviceListCache::backupKeyFor(const QString &key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return key + kBackupSuffix;
    // The suffix goes in before the first slash, so "orders/firm1" becomes
    // "orders.unreadable/firm1".
    return key.left(slash) + kBackupSuffix + key.mid(slash);
}

QString DeviceListCache::backupBaseFor(const char *base)
{
    return QString::fromLatin1(base) + kBackupSuffix;
}

std::optional<QStringList> DeviceListCache::readList(const QString &key)
{
    core::LocalPreferences &prefs = core::LocalPreferences::instance();
    // An absent key is an empty list, not none, so a fresh cache is not taken for a damaged one
    // and backed up.
    if (!prefs.containsKey(key))
        return QStringList();
    return prefs.getStringList(key);
}

QStringList DeviceListCache::listForRewrite(const QString &key, Writes &writes)
{
    if (std::optional<QStringList> entries = readList(key))
        return *entries;
    writes.append({backupKeyFor(key), core::LocalPreferences::instance().value(key)});
    return {};
}

QJsonObject DeviceListCache::parseEntry(const QString &entry)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(entry.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw core::FormatException(QStringLiteral("a cached entry is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw core::FormatException(QStringLiteral("a cached entry is not a JSON map"));
    return document.object();
}

QString DeviceListCache::entryId(const QString &entry)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(entry.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    return document.object().value(QStringLiteral("id")).toString();
}

QString DeviceListCache::encode(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void DeviceListCache::upsert(QStringList &entries, const QString &id, const QString &entry)
{
    for (QString &stored : entries) {
        // A damaged entry has an empty id, so it does not match a real one and stays in the list.
        if (entryId(stored) == id) {
            stored = entry;
            return;
        }
    }
    entries.prepend(entry);
}

void DeviceListCache::write(const QString &key, const QJsonValue &value, Writes writes)
{
    writes.append({key, value});
    core::LocalPreferences::instance().setValues(writes);
}

} // namespace features::orders
