/*
 * Turns template sizes and volumes into display text. An axis arrives as a count of full modules
 * and a half flag, which are joined into one number before the locale helper writes it. The layout
 * text and the administration row use different axis formats, so a change to one leaves the other
 * as it is.
 */
#include "features/calculator/utils/configurator_template_format.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"

#include <QStringList>

namespace features::calculator::configurator_template_format {

namespace {

// 4 with a half gives 4.5, which a double holds exactly.
double modules(int full, bool half)
{
    return full + (half ? 0.5 : 0.0);
}

// Without fixed decimals: 3 stays 3, 3.5 reads 3.5 (or 3,5).
QString parametersAxis(int full, bool half, const QString &language)
{
    return LocaleNumberHelper::format(language, modules(full, half));
}

} // namespace

QString volumeText(double volumeM3, const QString &language)
{
    return LocaleNumberHelper::format(language, volumeM3, 2) + QStringLiteral(" m³");
}

QString axisLabel(int full, bool half, const QString &language)
{
    // A whole count skips the locale helper and its fixed decimal: 3 reads "3", where one decimal
    // would add a zero.
    if (!half)
        return QString::number(full);
    return LocaleNumberHelper::format(language, modules(full, half), 1);
}

QString layoutText(const ConfiguratorTemplate &value, const QString &language)
{
    return QStringList{axisLabel(value.aFull, value.aHalf, language), axisLabel(value.bFull, value.bHalf, language),
                       axisLabel(value.hFull, value.hHalf, language)}
        .join(QStringLiteral(" × "));
}

QString dimensionSummary(int full, bool half, double metres, const QString &language)
{
    const double count = modules(full, half);
    // The exact comparison holds because counts move in steps of 0.5: 1 is singular, 0 and 1.5 are
    // plural.
    const bool plural = language == QLatin1String("en") && count != 1.0;
    const QString unit = LabelTranslation::translate(plural ? QStringLiteral("module_unit_plural") : QStringLiteral("module_unit"), language);
    // The three values go in with one call, so a percent sign inside one is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2 (%3 m)").arg(LocaleNumberHelper::format(language, count), unit, LocaleNumberHelper::format(language, metres, 2));
}

QString parametersRowText(const ConfiguratorTemplateEntry &entry, const QString &language)
{
    const ConfiguratorTemplate &t = entry.configuratorTemplate;
    QStringList parts{volumeText(entry.volumeM3, language)};
    // Trimming serves the test only; the description is shown as stored. A blank one would leave
    // two separators with nothing between them.
    if (!t.description.trimmed().isEmpty())
        parts << t.description;
    parts << QStringList{parametersAxis(t.aFull, t.aHalf, language), parametersAxis(t.bFull, t.bHalf, language),
                         parametersAxis(t.hFull, t.hHalf, language)}
                 .join(QStringLiteral(" x "));
    return parts.join(QStringLiteral(" · "));
}

} // namespace features::calculator::configurator_template_format
