#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

namespace core {

// The compiled-in texts of every translation key. The source holds one row per key with the
// Turkish, English and German texts side by side, so a missing or stray translation shows up in
// review as a short row. The rows are a constant array sorted by key and searched in place:
// nothing is built at start-up, and a text is made into a QString only when it is asked for.
class LabelTranslationTable {
public:
    struct Row {
        const char *key;
        const char *tr;
        const char *en;
        const char *de;
    };

    // The texts of one language.
    class Language {
    public:
        constexpr Language(const char *code, const char *Row::*column) : code_(code), column_(column) {}

        // The text of `key`, or nothing when the table has no such key.
        std::optional<QString> text(QStringView key) const;
        qsizetype size() const;
        QString code() const;

    private:
        const char *code_;
        const char *Row::*column_;
    };

    // The rows as written in the source (UTF-8), sorted by key.
    static std::span<const Row> rows();

    // The table holds only constants, so any thread may read it without locking.
    static const LabelTranslationTable &instance();

    // The texts of one language, or nullptr for a language the table does not hold.
    const Language *language(const QString &languageCode) const;

    QStringList languageCodes() const;
};

} // namespace core
