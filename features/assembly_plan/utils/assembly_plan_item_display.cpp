/*
 * Turns orders, reservations and date keys into short strings for display. Free text is trimmed
 * first, so a note of only spaces counts as missing, and titles then fall back to a translated
 * label. The reservation type decides where a note goes: into the title of a day block or the
 * detail lines of a placeholder. Nothing is kept between calls, so each call asks for its
 * translation afresh.
 */
#include "features/assembly_plan/utils/assembly_plan_item_display.h"

#include "core/localization/label_translation.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_work_order_display.h"

namespace features::assembly_plan {

namespace {

// Folds a missing text and a blank one into the same empty string, so callers need only one
// isEmpty() test.
QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

} // namespace

std::optional<QString> AssemblyPlanItemDisplay::orderAddressLine(const orders::Order &order)
{
    const QString city = order.city.trimmed();
    if (city.isEmpty())
        return std::nullopt;
    return city;
}

QString AssemblyPlanItemDisplay::reservationTypeLabel(AssemblyReservationType type)
{
    return core::LabelTranslation::translateUpper(type == AssemblyReservationType::dayBlock
            ? QStringLiteral("assembly_plan_type_day_block")
            : QStringLiteral("assembly_plan_type_placeholder"));
}

QString AssemblyPlanItemDisplay::reservationTitle(const AssemblyReservation &reservation)
{
    // The two kinds take their title from different fields: a customer name stored on a day block
    // is not shown here, nor is a placeholder's note.
    if (reservation.type == AssemblyReservationType::dayBlock) {
        const QString note = trimmedOrEmpty(reservation.note);
        return note.isEmpty() ? core::LabelTranslation::translate(QStringLiteral("assembly_plan_day_block_title")) : note;
    }
    const QString customer = trimmedOrEmpty(reservation.customerName);
    return customer.isEmpty() ? core::LabelTranslation::translate(QStringLiteral("assembly_plan_type_placeholder")) : customer;
}

QStringList AssemblyPlanItemDisplay::reservationDetailLines(const std::optional<orders::Order> &linkedOrder,
    const AssemblyReservation &reservation)
{
    // A linked order replaces the reservation's own details entirely; its tank text and note are
    // not added below the order's line.
    if (linkedOrder)
        return {orders::OrderWorkOrderDisplay::listLabel(*linkedOrder)};
    QStringList lines;
    const QString tank = trimmedOrEmpty(reservation.tankInfoText);
    if (!tank.isEmpty())
        lines << tank;
    const QString note = trimmedOrEmpty(reservation.note);
    if (!note.isEmpty() && reservation.type != AssemblyReservationType::dayBlock)
        lines << note;
    // May be empty, when neither tank text nor a usable note is there.
    return lines;
}

QString AssemblyPlanItemDisplay::shortWeekdayLabel(const QString &dateKey)
{
    static const char *const keys[] = {
        "assembly_plan_weekday_short_monday", "assembly_plan_weekday_short_tuesday",
        "assembly_plan_weekday_short_wednesday", "assembly_plan_weekday_short_thursday",
        "assembly_plan_weekday_short_friday", "assembly_plan_weekday_short_saturday",
        "assembly_plan_weekday_short_sunday",
    };
    // dayOfWeek() counts Monday as 1 and Sunday as 7, while the array starts at 0: a Wednesday
    // gives 3 and reads keys[2]. The key must therefore decode to a real date, and the labels must
    // stay in Monday-first order.
    const int weekday = orders::AssemblyPlanDateCodec::fromDateKey(dateKey).dayOfWeek();
    return core::LabelTranslation::translate(QLatin1String(keys[weekday - 1]));
}

QString AssemblyPlanItemDisplay::dayOfMonthLabel(const QString &dateKey)
{
    return QString::number(orders::AssemblyPlanDateCodec::fromDateKey(dateKey).day());
}

} // namespace features::assembly_plan
