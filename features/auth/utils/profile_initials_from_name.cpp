#include "features/auth/utils/profile_initials_from_name.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"

namespace features::auth {

namespace {

// The first `count` letters of `word`, counted in code points so a letter outside the basic
// plane is never cut in half.
QString leadingCodePoints(const QString &word, int count)
{
    const QList<uint> points = word.toUcs4();
    QString out;
    for (int i = 0; i < count && i < points.size(); ++i) {
        const char32_t point = points.at(i);
        out += QString::fromUcs4(&point, 1);
    }
    return out;
}

} // namespace

std::optional<QString> profileInitialsFromName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only the plain space separates words; a name is typed, not pasted with tabs.
    const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    const QString initials = words.size() == 1
        ? leadingCodePoints(words.first(), 2)
        : leadingCodePoints(words.first(), 1) + leadingCodePoints(words.last(), 1);
    const QString upper = LabelTranslation::toUpperLocale(initials, AppSettings::instance().locale());
    if (upper.isEmpty())
        return std::nullopt;
    return upper;
}

} // namespace features::auth
