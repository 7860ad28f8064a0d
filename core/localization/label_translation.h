#pragma once

#include <QString>

namespace core {

// Turns translation keys into the text of the user's language. There is deliberately no
// fallback: a key missing from the table, or a language the table does not hold, gives the
// empty text, so a gap is visible on screen instead of being papered over with English.
//
// The current language is process-wide. The settings store sets it whenever the user's locale
// changes; every call reads it anew, so texts looked up after a change are in the new language.
class LabelTranslation {
public:
    // The text of `key` in the current language, or the empty text.
    static QString translate(const QString &key);
    // The same rule for a caller that brings its own language (PDF builders, worker threads).
    static QString translate(const QString &key, const QString &languageCode);

    static QString translateUpper(const QString &key);
    static QString translateTitleCase(const QString &key);
    static QString translateSentenceCase(const QString &key);

    // Upper case with the Turkish rule for the dotted "i" when the language is Turkish.
    static QString toUpperLocale(const QString &text, const QString &languageCode);
    // Every whitespace-separated word capitalised, runs of whitespace collapsed to one space.
    static QString toTitleCaseLocale(const QString &text, const QString &languageCode);
    // The first letter capitalised, the rest lower-case.
    static QString toSentenceCaseLocale(const QString &text, const QString &languageCode);

    // The current language code; "tr" until something sets another one. Safe from any thread.
    static QString currentLanguage();
    // Stores the canonical form of `languageCode` as the current language. Safe from any thread.
    static void setCurrentLanguage(const QString &languageCode);
    // The language part of a locale code with deprecated codes replaced by their current ones
    // ("iw" -> "he", "in" -> "id", ...).
    static QString canonicalLanguageCode(const QString &languageCode);
};

} // namespace core
