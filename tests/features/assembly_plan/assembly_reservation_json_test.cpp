/*
 * Turns reservations into JSON, reads them back and copies them with changes, comparing the result
 * at every step. The tests start from one sample record, vary single fields of it, and look either
 * at the written object or at the record read from it. Damaged input is recognised by the message
 * of the FormatException that reading throws, so an empty message stands for a successful read.
 * Sample times are built in local time, because the written text carries no zone and a text
 * without one is read as local.
 */
#include "core/utils/format_exception.h"
#include "features/assembly_plan/domain/assembly_reservation.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

using features::assembly_plan::AssemblyPlanFormEntryType;
using features::assembly_plan::AssemblyPlanFormEntryTypes;
using features::assembly_plan::AssemblyReservation;
using features::assembly_plan::AssemblyReservationType;
using features::assembly_plan::AssemblyReservationTypeStorage;

namespace {

// Built with Qt::LocalTime so that the expected texts do not depend on the machine's zone: 09:30
// given here must be written as 09:30 whatever the UTC offset is.
cloud::Timestamp localAt(int year, int month, int day, int hour, int minute, int millisecond = 0)
{
    return cloud::Timestamp::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute, 0, millisecond), Qt::LocalTime));
}

// Note and order id stay unset, so a test that needs them sets them itself. The 250 ms in
// createdAt and the whole second in updatedAt cover both forms of the fraction, ".250" and ".000".
AssemblyReservation placeholder()
{
    AssemblyReservation reservation;
    reservation.id = QStringLiteral("r-1");
    reservation.reservationDate = QStringLiteral("2024-05-06");
    reservation.type = AssemblyReservationType::placeholder;
    reservation.customerName = QStringLiteral("Aksoy Farm");
    reservation.tankInfoText = QStringLiteral("12 m3 vertical");
    reservation.createdByUserId = QStringLiteral("owner-1");
    reservation.createdAt = localAt(2024, 5, 1, 9, 30, 250);
    reservation.updatedAt = localAt(2024, 5, 2, 10, 0);
    reservation.sortAt = reservation.createdAt;
    return reservation;
}

// Text that is not a JSON object comes back as an empty object without an error, so a typing slip
// in a sample shows up as missing fields.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Gives the exception's message, or an empty text when the record could be read. Only
// FormatException is caught; another exception type leaves this function and fails the calling
// test.
QString readFailure(const QJsonObject &json)
{
    try {
        AssemblyReservation::fromJson(json);
    } catch (const core::FormatException &error) {
        return error.message();
    }
    return {};
}

} // namespace

TEST(AssemblyReservationJson, WritesTrimmedTextsAndLeavesBlankOnesOut)
{
    AssemblyReservation reservation = placeholder();
    reservation.customerName = QStringLiteral("   ");
    reservation.note = QStringLiteral(" rain ");
    // A null QString still fills the optional. It must be written as an empty text, unlike the
    // blank customer name above, which loses its key altogether.
    reservation.orderId = QString();
    reservation.tankInfoText = QStringLiteral("\t12 m3 \n");
    const QJsonObject json = reservation.toJson();

    EXPECT_FALSE(json.contains(QStringLiteral("customerName")));
    EXPECT_EQ(json.value(QStringLiteral("note")).toString(), QStringLiteral("rain"));
    EXPECT_EQ(json.value(QStringLiteral("tankInfoText")).toString(), QStringLiteral("12 m3"));
    // toString() gives an empty text for a missing key too, so the next comparison would pass
    // without the key. Checking for a string first rules that out.
    ASSERT_TRUE(json.value(QStringLiteral("orderId")).isString());
    EXPECT_EQ(json.value(QStringLiteral("orderId")).toString(), QString());
    EXPECT_EQ(json.value(QStringLiteral("type")).toString(), QStringLiteral("placeholder"));
    // Local time, milliseconds always, no zone.
    EXPECT_EQ(json.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2024-05-01T09:30:00.250"));
    EXPECT_EQ(json.value(QStringLiteral("sortAt")).toString(), QStringLiteral("2024-05-01T09:30:00.250"));

    // An order id is kept as it was given, spaces and all.
    reservation.orderId = QStringLiteral(" o-7 ");
    EXPECT_EQ(reservation.toJson().value(QStringLiteral("orderId")).toString(), QStringLiteral(" o-7 "));

    // QJsonObject keeps its keys sorted, which makes the compact text stable enough to compare as
    // a whole. It also shows that the unset note and order id write no key at all.
    const QByteArray text = QJsonDocument(placeholder().toJson()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(text, QByteArray(R"({"createdAt":"2024-05-01T09:30:00.250","createdByUserId":"owner-1",)"
                               R"("customerName":"Aksoy Farm","id":"r-1","reservationDate":"2024-05-06",)"
                               R"("sortAt":"2024-05-01T09:30:00.250","tankInfoText":"12 m3 vertical",)"
                               R"("type":"placeholder","updatedAt":"2024-05-02T10:00:00.000"})"));
}

TEST(AssemblyReservationJson, RoundTripsAndReadsTypesAsStored)
{
    AssemblyReservation block = placeholder();
    block.type = AssemblyReservationType::dayBlock;
    block.customerName.reset();
    block.tankInfoText.reset();
    block.note = QStringLiteral("holiday");
    block.sortAt.reset();
    // This lies 123456 microseconds past a full second, finer than the milliseconds of the other
    // samples, and the record must still compare equal after the round trip.
    block.createdAt = cloud::Timestamp::fromMicrosecondsSinceEpoch(1714980000123456);
    EXPECT_EQ(AssemblyReservation::fromJson(block.toJson()), block);
    EXPECT_EQ(AssemblyReservation::fromJson(placeholder().toJson()), placeholder());

    struct Case {
        const char *json;
        AssemblyReservationType type;
    };
    // Only the exact text "dayBlock" gives a day block. Retired names, other letter case, a number
    // and a missing type are all read as a placeholder and do not fail the record. The "none"
    // member leaves the type out while keeping the JSON valid.
    const Case cases[] = {
        {R"("type":"dayBlock")", AssemblyReservationType::dayBlock},
        {R"("type":"placeholder")", AssemblyReservationType::placeholder},
        {R"("type":"crew")", AssemblyReservationType::placeholder},
        {R"("type":"capacity")", AssemblyReservationType::placeholder},
        {R"("type":"DAYBLOCK")", AssemblyReservationType::placeholder},
        {R"("type":3)", AssemblyReservationType::placeholder},
        {R"("none":0)", AssemblyReservationType::placeholder},
    };
    for (const Case &c : cases) {
        // The fixed part ends in a comma, so each case must supply exactly one member. The two
        // times differ only in the "Z": at an offset of +03:00, createdAt is 05:00 UTC while
        // updatedAt is 08:00 UTC.
        const QByteArray text = QByteArray(R"({"id":"a","reservationDate":"2024-05-06","createdByUserId":"u",)"
                                           R"("createdAt":"2024-05-06T08:00:00.000","updatedAt":"2024-05-06T08:00:00.000Z",)")
            + c.json + "}";
        const AssemblyReservation read = AssemblyReservation::fromJson(QJsonDocument::fromJson(text).object());
        EXPECT_EQ(read.type, c.type) << c.json;
        EXPECT_EQ(read.createdAt, localAt(2024, 5, 6, 8, 0)) << c.json;
        // The "Z" marks a UTC value.
        EXPECT_EQ(read.updatedAt, cloud::Timestamp::fromDateTime(QDateTime(QDate(2024, 5, 6), QTime(8, 0), Qt::UTC)));
        // A missing sort key stays unset; it is not filled in from createdAt.
        EXPECT_FALSE(read.sortAt.has_value());
    }

    // Free texts read as stored, untrimmed; a null sortAt is none.
    const AssemblyReservation read = AssemblyReservation::fromJson(
        parse(R"({"id":"a","reservationDate":"2024-05-06","createdByUserId":"u","customerName":"  Ada ",)"
              R"("sortAt":null,"createdAt":"2024-05-06T08:00:00.000","updatedAt":"2024-05-06T08:00:00.000"})"));
    EXPECT_EQ(read.customerName, QStringLiteral("  Ada "));
    EXPECT_FALSE(read.sortAt.has_value());

    // After reading, a retired type looks like any placeholder, so it can only be told apart by
    // its raw text. The match respects case, which makes "Crew" an unknown value and not a retired
    // one.
    EXPECT_TRUE(AssemblyReservationTypeStorage::isRetiredStorageValue(QStringLiteral("crew")));
    EXPECT_TRUE(AssemblyReservationTypeStorage::isRetiredStorageValue(QStringLiteral("capacity")));
    EXPECT_FALSE(AssemblyReservationTypeStorage::isRetiredStorageValue(QStringLiteral("Crew")));
    EXPECT_FALSE(AssemblyReservationTypeStorage::isRetiredStorageValue(QStringLiteral("placeholder")));
}

TEST(AssemblyReservationJson, DamagedRecordsFailAsAWhole)
{
    // Each record has one defect: no id, a numeric day, no creator, a numeric or unparsable
    // creation time, no update time, an unparsable sort key, a numeric note. Optional fields may
    // be absent, but a wrong value in one still rejects the record, unlike a wrong type, which
    // falls back to placeholder.
    const char *cases[] = {
        R"({"reservationDate":"2024-05-06","createdByUserId":"u","createdAt":"2024-05-06T08:00:00.000","updatedAt":"2024-05-06T08:00:00.000"})",
        R"({"id":"a","reservationDate":7,"createdByUserId":"u","createdAt":"2024-05-06T08:00:00.000","updatedAt":"2024-05-06T08:00:00.000"})",
        R"({"id":"a","reservationDate":"2024-05-06","createdAt":"2024-05-06T08:00:00.000","updatedAt":"2024-05-06T08:00:00.000"})",
        R"({"id":"a","reservationDate":"2024-05-06","createdByUserId":"u","createdAt":1714980000,"updatedAt":"2024-05-06T08:00:00.000"})",
        R"({"id":"a","reservationDate":"2024-05-06","createdByUserId":"u","createdAt":"yesterday","updatedAt":"2024-05-06T08:00:00.000"})",
        R"({"id":"a","reservationDate":"2024-05-06","createdByUserId":"u","createdAt":"2024-05-06T08:00:00.000"})",
        R"({"id":"a","reservationDate":"2024-05-06","createdByUserId":"u","sortAt":"soon","createdAt":"2024-05-06T08:00:00.000","updatedAt":"2024-05-06T08:00:00.000"})",
        R"({"id":"a","reservationDate":"2024-05-06","createdByUserId":"u","note":5,"createdAt":"2024-05-06T08:00:00.000","updatedAt":"2024-05-06T08:00:00.000"})",
    };
    for (const char *json : cases)
        EXPECT_FALSE(readFailure(parse(json)).isEmpty()) << json;
}

TEST(AssemblyReservationJson, CopyWithKeepsIdentityAndLetsClearsWin)
{
    const AssemblyReservation original = placeholder();
    AssemblyReservation::Changes changes;
    changes.note = QStringLiteral("late");
    // Value and clear flag are set together on purpose: the flag wins, so "late" must not appear
    // in the copy.
    changes.clearNote = true;
    changes.orderId = QStringLiteral("o-9");
    changes.clearCustomerName = true;
    changes.clearTankInfoText = true;
    changes.type = AssemblyReservationType::placeholder;
    changes.updatedAt = localAt(2024, 5, 3, 12, 0);
    const AssemblyReservation linked = original.copyWith(changes);

    EXPECT_FALSE(linked.note.has_value());
    EXPECT_EQ(linked.orderId, QStringLiteral("o-9"));
    EXPECT_FALSE(linked.customerName.has_value());
    EXPECT_FALSE(linked.tankInfoText.has_value());
    EXPECT_EQ(linked.updatedAt, localAt(2024, 5, 3, 12, 0));
    EXPECT_EQ(linked.id, original.id);
    EXPECT_EQ(linked.createdByUserId, original.createdByUserId);
    EXPECT_EQ(linked.createdAt, original.createdAt);
    EXPECT_EQ(linked.sortAt, original.sortAt);
    EXPECT_EQ(linked.reservationDate, original.reservationDate);
    // An unset member of the changes means "keep", which is why emptying a field needs a clear
    // flag of its own. With no changes even updatedAt stays as it was.
    EXPECT_EQ(original.copyWith({}), original);

    EXPECT_EQ(AssemblyPlanFormEntryTypes::editValues(),
              (QList<AssemblyPlanFormEntryType>{AssemblyPlanFormEntryType::placeholder, AssemblyPlanFormEntryType::dayBlock}));
    EXPECT_EQ(AssemblyPlanFormEntryTypes::values().first(), AssemblyPlanFormEntryType::assemblyDateAssignment);
}
