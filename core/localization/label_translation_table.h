#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <span>

namespace core {

// The compiled-in texts of every translation key. The source holds one row per key with the
// Turkish, English and German texts side by side, so a missing or stray translation shows up in
// review as a short row; on first use the rows are turned into one hashed map per language.
class LabelTranslationTable {
public:
    struct Row {
        const char *key;
        const char *tr;
        const char *en;
        const char *de;
    };

    // The rows as written in the source (UTF-8), sorted by key.
    static std::span<const Row> rows();

    // The hashed form, built once under a function-local static; it never changes afterwards,
    // so any thread may read it without locking.
    static const LabelTranslationTable &instance();

    // The texts of one language keyed by translation key, or nullptr for a language the table
    // does not hold.
    const QHash<QString, QString> *language(const QString &languageCode) const;

    QStringList languageCodes() const;

private:
    LabelTranslationTable();

    QHash<QString, QHash<QString, QString>> byLanguage_;
};

} // namespace core
