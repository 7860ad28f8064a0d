#include "core/localization/label_translation.h"

#include "core/localization/label_translation_table.h"

#include <QDebug>
#include <QHash>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace core {

namespace {

// A language the process has switched to at least once, with its texts resolved up front so that
// a lookup in the current language is a single search of the table. States are never freed: a process
// sees a handful of languages, and readers on other threads may still hold the previous one.
struct LanguageState {
    QString code;
    const LabelTranslationTable::Language *texts; // nullptr: the table does not hold this language
};

class LanguageStates {
public:
    const LanguageState *intern(const QString &code)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const auto &state : states_) {
            if (state->code == code)
                return state.get();
        }
        states_.push_back(std::make_unique<LanguageState>(
            LanguageState{code, LabelTranslationTable::instance().language(code)}));
        return states_.back().get();
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<LanguageState>> states_;
};

LanguageStates &languageStates()
{
    static LanguageStates states;
    return states;
}

std::atomic<const LanguageState *> &currentState()
{
    // Turkish is the firm's own language; the settings store replaces it as soon as it loads.
    static std::atomic<const LanguageState *> state{languageStates().intern(QStringLiteral("tr"))};
    return state;
}

const LanguageState *current()
{
    return currentState().load(std::memory_order_acquire);
}

QString lookup(const QString &key, const LabelTranslationTable::Language *texts)
{
    if (!texts)
        return {};
    try {
        if (std::optional<QString> text = texts->text(key))
            return *std::move(text);
        qDebug().noquote() << QString(QStringLiteral("Translation not found: '") + key + u'\'');
    } catch (const std::exception &) {
        qDebug().noquote() << QString(QStringLiteral("Translation error for key: '") + key + u'\'');
    }
    return {};
}

// Length in UTF-16 units of the first character, so that a letter outside the BMP is never cut
// in half when only the first character changes case.
qsizetype firstCharacterLength(const QString &text)
{
    if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return 2;
    return text.isEmpty() ? 0 : 1;
}

// Lower case by the language-independent mapping, except that "İ" becomes a plain "i": the full
// Unicode mapping gives "i" plus a combining dot, which a later Turkish upper-casing turns into an
// "İ" with a second dot ("İptal" in title case would otherwise come out as "İ̇ptal").
QString toLowerIndependent(const QString &text)
{
    if (!text.contains(QChar(0x0130)))
        return text.toLower();
    QString plain = text;
    plain.replace(QChar(0x0130), u'i');
    return plain.toLower();
}

QString capitaliseFirst(const QString &lowerCased, const QString &languageCode)
{
    const qsizetype first = firstCharacterLength(lowerCased);
    return LabelTranslation::toUpperLocale(lowerCased.left(first), languageCode)
        + lowerCased.mid(first);
}

} // namespace

QString LabelTranslation::translate(const QString &key)
{
    return lookup(key, current()->texts);
}

QString LabelTranslation::translate(const QString &key, const QString &languageCode)
{
    return lookup(key, LabelTranslationTable::instance().language(languageCode));
}

QString LabelTranslation::translateUpper(const QString &key)
{
    // One read of the language, so the text and the case rule always belong together.
    const LanguageState *state = current();
    return toUpperLocale(lookup(key, state->texts), state->code);
}

QString LabelTranslation::translateTitleCase(const QString &key)
{
    const LanguageState *state = current();
    return toTitleCaseLocale(lookup(key, state->texts), state->code);
}

QString LabelTranslation::translateSentenceCase(const QString &key)
{
    const LanguageState *state = current();
    return toSentenceCaseLocale(lookup(key, state->texts), state->code);
}

QString LabelTranslation::toUpperLocale(const QString &text, const QString &languageCode)
{
    // QString::toUpper follows the language-independent Unicode mapping (ß becomes SS), which
    // turns "i" into a dotless "I"; Turkish writes the capital of "i" as "İ".
    if (languageCode.compare(u"tr", Qt::CaseInsensitive) == 0) {
        QString dotted = text;
        dotted.replace(u'i', QChar(0x0130));
        return dotted.toUpper();
    }
    return text.toUpper();
}

QString LabelTranslation::toTitleCaseLocale(const QString &text, const QString &languageCode)
{
    if (text.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    QString word;
    bool inSpace = false;
    const auto flushWord = [&] {
        if (!word.isEmpty())
            result += capitaliseFirst(toLowerIndependent(word), languageCode);
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!inSpace) {
                flushWord();
                result += u' ';
                inSpace = true;
            }
        } else {
            word += c;
            inSpace = false;
        }
    }
    flushWord();
    return result;
}

QString LabelTranslation::toSentenceCaseLocale(const QString &text, const QString &languageCode)
{
    if (text.isEmpty())
        return text;
    return capitaliseFirst(toLowerIndependent(text), languageCode);
}

QString LabelTranslation::currentLanguage()
{
    return current()->code;
}

void LabelTranslation::setCurrentLanguage(const QString &languageCode)
{
    const LanguageState *state = languageStates().intern(canonicalLanguageCode(languageCode));
    currentState().store(state, std::memory_order_release);
}

QString LabelTranslation::canonicalLanguageCode(const QString &languageCode)
{
    QString language = languageCode.trimmed();
    for (qsizetype i = 0; i < language.size(); ++i) {
        if (language.at(i) == u'-' || language.at(i) == u'_') {
            language.truncate(i);
            break;
        }
    }
    // ISO 639 codes that were withdrawn in favour of new ones; a locale may still carry them.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replaced.value(language, language);
}

} // namespace core
