/*
 * Gathers the facts about a calendar day and reduces them to one text and one set of colours. The
 * facts are independent, so a day can be closed, today and on a weekend at once, and the order of
 * the tests decides which one shows. Both reductions put closed first, but only the colours know
 * about today, which they rank above scheduled jobs.
 */
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"

#include "cloud/documents/timestamp.h"
#include "core/localization/label_translation.h"
#include "core/utils/app_clock.h"
#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "ui/theme/app_assembly_plan_colors.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "core/localization/label_count_translation.h"

namespace features::assembly_plan {

AssemblyPlanDayStatus AssemblyPlanDayStatus::of(const QString &dateKey, const AssemblyPlanDayGroup *group,
                                                const QString &todayKey)
{
    AssemblyPlanDayStatus status;
    // The group may be null; the day then counts as open.
    status.isClosed = group && group->isClosed;
    status.scheduleCount = AssemblyPlanDaySchedule::scheduleCount(group ? &group->items : nullptr);
    status.isWeekend = orders::AssemblyPlanDateCodec::isWeekendDateKey(dateKey);
    // A plain text comparison, so both keys must have the same format, the one todayKey() returns.
    status.isToday = dateKey == todayKey;
    return status;
}

QString AssemblyPlanDayStatus::todayKey()
{
    return orders::AssemblyPlanDateCodec::dateKeyFromUtc(
        cloud::Timestamp::fromMicrosecondsSinceEpoch(core::AppClock::instance().nowMicroseconds()));
}

QString AssemblyPlanDayStatus::stateText() const
{
    if (isClosed)
        return LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_closed"));
    // Jobs come before the weekend: an open Saturday with three jobs reads as three jobs, while a
    // closed day with jobs has already returned as closed.
    if (isScheduled())
        return core::LabelCountTranslation::translate(QStringLiteral("assembly_plan_day_job_count"), scheduleCount);
    if (isWeekend)
        return LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_weekend"));
    return LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_available"));
}

QColor AssemblyPlanStatusColors::withAlpha(QColor colour, qreal alpha)
{
    // The colour was passed by value, so the theme's own colour keeps its alpha.
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

AssemblyPlanStatusColors AssemblyPlanStatusColors::resolve(const AssemblyPlanDayStatus &status)
{
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    const bool darkTheme = VyrelThemeScope::isDark();
    // The braces fill the members in declared order: fill, outline, outline width, accent.
    // Reordering the struct would silently mix up the colours.
    if (status.isClosed)
        return {AssemblyPlanStatusColors::withAlpha(c.destructive, 0.2), c.destructive, 1.5, c.destructive};
    // Today is filled with solid primary, so its accent is the foreground made for that fill; the
    // paler scheduled fill below can use primary itself. A Saturday that is today and has jobs
    // stops here.
    if (status.isToday)
        return {c.primary, c.primary, 2, c.primaryForeground};
    if (status.isScheduled())
        return {AssemblyPlanStatusColors::withAlpha(c.primary, 0.2), AssemblyPlanStatusColors::withAlpha(c.primary, 0.55), 1.5, c.primary};
    if (status.isWeekend)
        return {ui::AppAssemblyPlanColors::vyrelWeekendBackground(darkTheme), ui::AppAssemblyPlanColors::vyrelWeekendBorder(darkTheme),
                1.5, ui::AppAssemblyPlanColors::weekendAccent(darkTheme)};
    return {c.muted, c.border, 1, c.foreground};
}

} // namespace features::assembly_plan
