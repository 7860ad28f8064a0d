#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace core {

// The per-user key-value store of small settings: one JSON object in one file inside the user's
// data folder of this company and product. Values are bools, integers, reals, texts and lists of
// texts.
//
// Readers tell "absent" apart from "unreadable": `containsKey` says whether anything is stored
// under a key, and each typed getter gives no value both when the key is absent and when what
// is stored there is of another type. A caller that falls back differently in the two cases
// asks `containsKey` first.
//
// The file is read on first use and kept in memory. Every change writes the whole file through
// a temporary file that replaces the old one only once it is complete, so a crash mid-write never
// leaves half a file behind. A file that cannot be parsed is renamed with a time stamp (never
// overwritten) and the store starts empty; a failure to read, move aside or write raises
// LocalPreferencesException and leaves the values in memory as they were.
//
// Used on the UI thread only.
class LocalPreferences {
public:
    // The process-wide store, in the standard data folder of the organisation and application
    // names of the running process.
    static LocalPreferences &instance();
    // Tests: drops the process-wide store; the next `instance()` reads the file in `folder` (or
    // the standard folder when empty) as a fresh process would.
    static void resetInstanceForTesting(const QString &folder = {});

    static QString defaultFolder();
    static QString fileName();

    explicit LocalPreferences(QString folder);

    QString filePath() const;

    bool containsKey(const QString &key) const;
    QStringList keys() const;
    // What is stored under `key`; undefined when absent.
    QJsonValue value(const QString &key) const;

    std::optional<bool> getBool(const QString &key) const;
    // A stored number without a fractional part.
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    // A stored list whose every item is a text.
    std::optional<QStringList> getStringList(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    // Several keys in one write: either all of them reach the file or none.
    void setValues(const QList<QPair<QString, QJsonValue>> &values);

    void remove(const QString &key);
    void remove(const QStringList &keys);
    void clear();

private:
    void ensureLoaded() const;
    void loadFile() const;
    void moveAside(const QString &reason) const;
    void write(const QJsonObject &values);

    QString folder_;
    mutable bool loaded_ = false;
    mutable QJsonObject values_;
};

} // namespace core
