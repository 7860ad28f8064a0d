/*
 * Turns reservations into JSON and back, and makes edited copies of them. Writing leaves out
 * optional values that are not set, and reading takes their absence as unset, so the two
 * directions match. Types are stored by name, and a name that is not known reads as a placeholder;
 * retired names therefore have their own test on the raw JSON.
 */
#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"

#include "core/utils/format_exception.h"
#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_json_reader.h"

namespace features::assembly_plan {

namespace {

// Blank text counts as no text: "  call first " is stored as "call first", while three spaces
// leave the key out altogether.
void putTrimmed(QJsonObject &json, const QString &key, const std::optional<QString> &value)
{
    if (!value)
        return;
    const QString trimmed = value->trimmed();
    if (!trimmed.isEmpty())
        json.insert(key, trimmed);
}

} // namespace

QString AssemblyReservationTypeStorage::storageValue(AssemblyReservationType type)
{
    // The back end's rules compare stored types with these same strings, so changing one affects
    // documents already stored as well as new writes.
    return type == AssemblyReservationType::dayBlock ? QStringLiteral("dayBlock") : QStringLiteral("placeholder");
}

// Does not fail: only an exact "dayBlock" gives a day block, and "DayBlock" or "crew" gives a
// placeholder.
AssemblyReservationType AssemblyReservationTypeStorage::fromStorageValue(const QString &value)
{
    return value == QLatin1String("dayBlock") ? AssemblyReservationType::dayBlock
                                              : AssemblyReservationType::placeholder;
}

bool AssemblyReservationTypeStorage::isRetiredStorageValue(const QString &value)
{
    return value == QLatin1String("capacity") || value == QLatin1String("crew");
}

// Has to be asked of the raw JSON, because after fromJson a retired entry looks like any
// placeholder. A type that is missing or not a string is not retired.
bool AssemblyReservationTypeStorage::hasRetiredType(const QJsonObject &json)
{
    const QJsonValue type = json.value(QStringLiteral("type"));
    return type.isString() && isRetiredStorageValue(type.toString());
}

const QList<AssemblyPlanFormEntryType> &AssemblyPlanFormEntryTypes::values()
{
    static const QList<AssemblyPlanFormEntryType> all = {AssemblyPlanFormEntryType::assemblyDateAssignment,
                                                         AssemblyPlanFormEntryType::placeholder,
                                                         AssemblyPlanFormEntryType::dayBlock};
    return all;
}

// Leaves out assemblyDateAssignment, for which the storage strings above have no value.
const QList<AssemblyPlanFormEntryType> &AssemblyPlanFormEntryTypes::editValues()
{
    static const QList<AssemblyPlanFormEntryType> edits = {AssemblyPlanFormEntryType::placeholder,
                                                           AssemblyPlanFormEntryType::dayBlock};
    return edits;
}

// An unset change means "keep", so it cannot also mean "empty"; that is what the clear flags are
// for. The id, creator and creation time are carried over as they are, in line with the back end's
// rule that an edit keeps the last two.
AssemblyReservation AssemblyReservation::copyWith(const Changes &changes) const
{
    AssemblyReservation copy = *this;
    if (changes.reservationDate)
        copy.reservationDate = *changes.reservationDate;
    if (changes.type)
        copy.type = *changes.type;
    if (changes.orderId)
        copy.orderId = changes.orderId;
    if (changes.customerName)
        copy.customerName = changes.customerName;
    if (changes.note)
        copy.note = changes.note;
    if (changes.tankInfoText)
        copy.tankInfoText = changes.tankInfoText;
    if (changes.sortAt)
        copy.sortAt = changes.sortAt;
    if (changes.updatedAt)
        copy.updatedAt = *changes.updatedAt;
    // The clear flags come after the assignments and win: a change with both a new note and
    // clearNote leaves the note unset.
    if (changes.clearOrderId)
        copy.orderId.reset();
    if (changes.clearCustomerName)
        copy.customerName.reset();
    if (changes.clearNote)
        copy.note.reset();
    if (changes.clearTankInfoText)
        copy.tankInfoText.reset();
    return copy;
}

QJsonObject AssemblyReservation::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("reservationDate"), reservationDate);
    json.insert(QStringLiteral("type"), AssemblyReservationTypeStorage::storageValue(type));
    // Written exactly as held, without the trimming the free texts get.
    if (orderId)
        json.insert(QStringLiteral("orderId"), *orderId);
    putTrimmed(json, QStringLiteral("customerName"), customerName);
    putTrimmed(json, QStringLiteral("note"), note);
    putTrimmed(json, QStringLiteral("tankInfoText"), tankInfoText);
    if (sortAt)
        json.insert(QStringLiteral("sortAt"), orders::OrderDateText::format(*sortAt));
    json.insert(QStringLiteral("createdByUserId"), createdByUserId);
    json.insert(QStringLiteral("createdAt"), orders::OrderDateText::format(createdAt));
    json.insert(QStringLiteral("updatedAt"), orders::OrderDateText::format(updatedAt));
    return json;
}

AssemblyReservation AssemblyReservation::fromJson(const QJsonObject &json)
{
    const orders::OrderJsonReader reader(json, QStringLiteral("Assembly reservation"));
    AssemblyReservation reservation;
    reservation.id = reader.requiredText(QStringLiteral("id"));
    reservation.reservationDate = reader.requiredText(QStringLiteral("reservationDate"));
    const QJsonValue type = json.value(QStringLiteral("type"));
    // A missing type or one that is not a string does not stop the reading; it ends up as a
    // placeholder.
    reservation.type = AssemblyReservationTypeStorage::fromStorageValue(type.isString() ? type.toString() : QString());
    reservation.orderId = reader.optionalText(QStringLiteral("orderId"));
    reservation.customerName = reader.optionalText(QStringLiteral("customerName"));
    reservation.note = reader.optionalText(QStringLiteral("note"));
    reservation.tankInfoText = reader.optionalText(QStringLiteral("tankInfoText"));
    // The entry may lack sortAt, but one that is present is read as strictly as createdAt.
    if (!reader.isAbsent(QStringLiteral("sortAt")))
        reservation.sortAt = reader.requiredDate(QStringLiteral("sortAt"));
    reservation.createdByUserId = reader.requiredText(QStringLiteral("createdByUserId"));
    reservation.createdAt = reader.requiredDate(QStringLiteral("createdAt"));
    reservation.updatedAt = reader.requiredDate(QStringLiteral("updatedAt"));
    return reservation;
}

} // namespace features::assembly_plan
