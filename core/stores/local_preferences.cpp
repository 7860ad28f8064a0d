/*
 * Keeps one JSON object in memory as a mirror of one file and serves typed reads from it. The
 * accessors load the file first through ensureLoaded; the typed getters go through value and then
 * check the stored type. Changes are made on a copy of the object, which write puts on disk and
 * only then adopts as the new state, so a throw at any step leaves the memory matching the last
 * good file. A file that cannot be opened or parsed passes through moveAside before the store
 * starts empty.
 */
#include "core/stores/local_preferences.h"

#include "cloud/atomic_file.h"
#include "core/stores/local_preferences_exception.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStandardPaths>

#include <cmath>

namespace core {

namespace {

std::unique_ptr<LocalPreferences> &processStore()
{
    // Held by pointer so that the test reset can destroy the store, which a plain static object
    // would not allow.
    static std::unique_ptr<LocalPreferences> store;
    return store;
}

QString &testFolder()
{
    // Empty means the default folder. It is read only when a store is created, so a change takes
    // effect after the old store has been dropped.
    static QString folder;
    return folder;
}

} // namespace

LocalPreferences &LocalPreferences::instance()
{
    auto &store = processStore();
    if (!store)
        store = std::make_unique<LocalPreferences>(testFolder().isEmpty() ? defaultFolder() : testFolder());
    return *store;
}

void LocalPreferences::resetInstanceForTesting(const QString &folder)
{
    // References handed out earlier by instance dangle from here on, so callers must fetch the
    // store again.
    processStore().reset();
    testFolder() = folder;
}

QString LocalPreferences::defaultFolder()
{
    // AppDataLocation ends in <organisation>/<application>, the folder named after the company
    // and the product that the host sets before anything runs.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString LocalPreferences::fileName()
{
    return QStringLiteral("preferences.json");
}

LocalPreferences::LocalPreferences(QString folder)
    : folder_(std::move(folder))
{
}

QString LocalPreferences::filePath() const
{
    return QDir(folder_).filePath(fileName());
}

bool LocalPreferences::containsKey(const QString &key) const
{
    ensureLoaded();
    return values_.contains(key);
}

QStringList LocalPreferences::keys() const
{
    ensureLoaded();
    return values_.keys();
}

QJsonValue LocalPreferences::value(const QString &key) const
{
    ensureLoaded();
    return values_.value(key);
}

std::optional<bool> LocalPreferences::getBool(const QString &key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isBool())
        return std::nullopt;
    return stored.toBool();
}

std::optional<qint64> LocalPreferences::getInt(const QString &key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isDouble())
        return std::nullopt;
    // Integers keep all 64 bits in QJsonValue; a real with a fractional part is not an integer.
    const double real = stored.toDouble();
    // A stored 5.0 passes and reads as 5, while 5.5 differs from its truncated 5 and gives no
    // value.
    if (!std::isfinite(real) || std::trunc(real) != real)
        return std::nullopt;
    return stored.toInteger(qint64(real));
}

std::optional<double> LocalPreferences::getDouble(const QString &key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isDouble())
        return std::nullopt;
    return stored.toDouble();
}

std::optional<QString> LocalPreferences::getString(const QString &key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isString())
        return std::nullopt;
    return stored.toString();
}

std::optional<QStringList> LocalPreferences::getStringList(const QString &key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isArray())
        return std::nullopt;
    // An empty array gives an empty list, which stays distinct from no value.
    QStringList list;
    for (const QJsonValue &item : stored.toArray()) {
        // One item of another type rejects the whole list, so a caller never gets a shortened one.
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

void LocalPreferences::setBool(const QString &key, bool value)
{
    setValues({{key, QJsonValue(value)}});
}

void LocalPreferences::setInt(const QString &key, qint64 value)
{
    setValues({{key, QJsonValue(value)}});
}

void LocalPreferences::setDouble(const QString &key, double value)
{
    setValues({{key, QJsonValue(value)}});
}

void LocalPreferences::setString(const QString &key, const QString &value)
{
    setValues({{key, QJsonValue(value)}});
}

void LocalPreferences::setStringList(const QString &key, const QStringList &value)
{
    setValues({{key, QJsonArray::fromStringList(value)}});
}

// Applies the pairs in order to a copy, so a key given twice ends with its last value, and a
// rejected number throws before anything reaches the file or the memory.
void LocalPreferences::setValues(const QList<QPair<QString, QJsonValue>> &values)
{
    ensureLoaded();
    QJsonObject next = values_;
    for (const auto &[key, value] : values) {
        // JSON has no form for NaN or infinity; storing one would come back as something else.
        if (value.isDouble() && !std::isfinite(value.toDouble()))
            throw LocalPreferencesException(QStringLiteral("Preference \"%1\" is not a finite number").arg(key));
        // An undefined value deletes its key, which lets one write both set and remove; a JSON
        // null is stored like other values.
        if (value.isUndefined())
            next.remove(key);
        else
            next.insert(key, value);
    }
    write(next);
}

void LocalPreferences::remove(const QString &key)
{
    remove(QStringList{key});
}

void LocalPreferences::remove(const QStringList &keys)
{
    ensureLoaded();
    QJsonObject next = values_;
    // Removing only absent keys leaves the file untouched and so cannot fail on a write.
    bool changed = false;
    for (const QString &key : keys) {
        if (next.contains(key)) {
            next.remove(key);
            changed = true;
        }
    }
    if (changed)
        write(next);
}

void LocalPreferences::clear()
{
    // Loading first gives an unreadable file the chance to be moved aside before the empty object
    // replaces it.
    ensureLoaded();
    write(QJsonObject());
}

void LocalPreferences::ensureLoaded() const
{
    if (!loaded_)
        loadFile();
}

// Sets loaded_ only on the way out, so when moveAside throws, the next access tries the file again
// instead of working on an empty store.
void LocalPreferences::loadFile() const
{
    QFile file(filePath());
    // A missing file is the normal first run: the store is empty, and the file appears with the
    // first write.
    if (!file.exists()) {
        values_ = QJsonObject();
        loaded_ = true;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(file.errorString());
    } else {
        const QByteArray bytes = file.readAll();
        // Closed before a possible moveAside, since Windows refuses to rename a file that is held
        // open.
        file.close();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            moveAside(error.errorString());
        else if (!document.isObject())
            moveAside(QStringLiteral("the file does not hold a JSON object"));
        else
            values_ = document.object();
    }
    loaded_ = true;
}

void LocalPreferences::moveAside(const QString &reason) const
{
    const QString path = filePath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Two bad files within the same second would share a stamp, so the second gets "-1" after it,
    // the next "-2", until the name is free.
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path, target)) {
        // Starting empty would overwrite the file on the next write; refuse instead.
        throw LocalPreferencesException(
            QStringLiteral("Local preferences file %1 is unreadable (%2) and could not be moved aside")
                .arg(path, reason));
    }
    qDebug().noquote() << QStringLiteral("Local preferences file was unreadable and was moved to %1: %2")
                              .arg(target, reason);
    // Reached only after the rename succeeded, so the old content still exists under the new name.
    values_ = QJsonObject();
}

void LocalPreferences::write(const QJsonObject &values)
{
    // Also succeeds when the folder already exists, so it can run before each write.
    if (!QDir().mkpath(folder_))
        throw LocalPreferencesException(QStringLiteral("Cannot create the preferences folder %1").arg(folder_));
    // An empty text from the atomic write means success; other text is the reason that goes into
    // the exception.
    const QString failure = cloud::AtomicFile::write(filePath(), QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!failure.isEmpty())
        throw LocalPreferencesException(QStringLiteral("Cannot write the preferences file %1: %2").arg(filePath(), failure));
    values_ = values;
}

} // namespace core
