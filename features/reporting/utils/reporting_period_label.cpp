/*
 * Fills the translated caption templates of a reporting period with its arguments. The template is
 * translated first and its placeholders replaced afterwards, so each language can put them where
 * its word order needs them.
 */
#include "features/reporting/utils/reporting_period_label.h"

#include "core/localization/label_translation.h"

namespace features::reporting {

QString ReportingPeriodLabel::primary(const ReportingPeriod &period)
{
    QString text = core::LabelTranslation::translate(period.labelKey);
    for (const auto &[name, value] : period.labelArgs) {
        // The month argument holds a translation key and is translated itself; other arguments go
        // in as they are.
        const QString replacement = name == QLatin1String("month") ? core::LabelTranslation::translate(value) : value;
        // The template "{month} {year}" with a year argument of 2024 becomes "{month} 2024" in
        // that step.
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), replacement);
    }
    return text;
}

std::optional<QString> ReportingPeriodLabel::secondary(const ReportingPeriod &period)
{
    const QString week = period.labelArg(QStringLiteral("week"));
    // A week without a number gets no caption either, as the placeholder would have nothing to
    // hold.
    if (period.type != ReportingPeriodType::week || week.isEmpty())
        return std::nullopt;
    QString text = core::LabelTranslation::translate(QStringLiteral("reporting_period_week_number_label"));
    text.replace(QStringLiteral("{week}"), week);
    return text;
}

} // namespace features::reporting
