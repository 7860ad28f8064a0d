/*
 * Checks the text an order's detail screen shows, by building orders in memory and reading back
 * the rows that OrderDetailDisplay::fromOrder makes of them. The helpers above the tests turn a
 * list of rows into labels or values, so an expectation can name a translated label or compare a
 * whole section in order. The first tests fix language, sections and stage lines. The last one
 * takes a single stored instant through the order, accounting, list card and offer formatters
 * under several machine zones and expects the same day and time from each. Base orders and
 * timestamps come from the shared order fixtures.
 */
#include "core/utils/firm_time.h"
#include "core/localization/label_translation.h"
#include "features/offers/utils/format_offer_date_time.h"
#include "features/offers/utils/offer_vyrel_list_card_display.h"
#include "features/orders/documents/accounting_detail_display.h"
#include "features/orders/detail/order_detail_display.h"
#include "features/orders/list/order_list_card_display.h"
#include "features/orders/detail/order_production_stage_display.h"
#include "tests/features/orders/order_fixtures.h"
#include "tests/support/machine_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orderfixtures;

namespace {

// Expected labels go through the same translation table as the rows, so rewording a translation
// does not break a test, while a row using another key does.
QString tr(const char *key, const QString &language = QStringLiteral("en"))
{
    return LabelTranslation::translate(QString::fromLatin1(key), language);
}

// Keeps the rows' order, so comparing the result with a list checks the sequence as well as the
// presence of rows.
QStringList labels(const QList<OrderDetailInfoRow> &rows)
{
    QStringList out;
    for (const OrderDetailInfoRow &row : rows)
        out << row.label;
    return out;
}

QString value(const QList<OrderDetailInfoRow> &rows, const char *key)
{
    for (const OrderDetailInfoRow &row : rows) {
        if (row.label == tr(key))
            return row.value;
    }
    return QStringLiteral("<none>");
}

// An instant as the firm's clock reads it, which is how every screen shows it.
cloud::Timestamp firmClock(int year, int month, int day, int hour, int minute)
{
    // A fixed offset in seconds, not a named or local zone, so the instant does not depend on the
    // computer running the test. The cast to int selects the QTimeZone constructor that takes an
    // offset.
    return cloud::Timestamp::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(int(core::FirmTime::kOffsetSeconds))));
}

// The earlier status is stored as text beside the new one. The display needs both, because a
// cancellation out of "pendingApproval" counts as a rejection and one out of "approved" does not.
Order cancelledFrom(const QString &before, const std::optional<QString> &reason)
{
    Order order = plainOrder();
    order.status = OrderStatus::cancelled;
    order.statusBeforeCancel = before;
    order.cancelledByUserId = QStringLiteral("manager-1");
    order.cancelledAt = at(5);
    order.cancellationReason = reason;
    return order;
}

} // namespace

TEST(OrderDetailDisplayTest, DatesAndTimesFollowTheLanguage)
{
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 5));
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7));
    // The 5th of March tells day and month apart: English puts the month first with slashes,
    // Turkish and German put the day first with dots. All three keep the 24-hour clock, so 14:07
    // stays 14:07.
    EXPECT_EQ(OrderDetailDisplay::formatDateTime(afternoon, QStringLiteral("en")), QStringLiteral("03/05/2024 14:07"));
    EXPECT_EQ(OrderDetailDisplay::formatDateTime(afternoon, QStringLiteral("tr")), QStringLiteral("05.03.2024 14:07"));
    EXPECT_EQ(OrderDetailDisplay::formatDateTime(afternoon, QStringLiteral("de")), QStringLiteral("05.03.2024 14:07"));
    // A single-digit hour keeps its leading zero: 09:05, not 9:05.
    EXPECT_EQ(OrderDetailDisplay::formatDateTime(morning, QStringLiteral("en")), QStringLiteral("03/05/2024 09:05"));

    Order order = plainOrder();
    order.createdAt = firmClock(2024, 3, 5, 9, 7);
    const OrderDetailDisplayData en = OrderDetailDisplay::fromOrder(order, QStringLiteral("en"));
    EXPECT_EQ(value(en.summaryRows, "order_detail_created_at"), QStringLiteral("03/05/2024"));
    EXPECT_EQ(value(en.summaryRows, "order_detail_created_time"), QStringLiteral("09:07"));
    const OrderDetailDisplayData trData = OrderDetailDisplay::fromOrder(order, QStringLiteral("tr"));
    // Taken by position because value() searches for English labels. Index 3 is the creation date,
    // after work order number, status and priority; a row added before it would shift this index.
    EXPECT_EQ(trData.summaryRows.at(3).value, QStringLiteral("05.03.2024"));
}

// Which rows each section has: named people only once known, the hold rows only while held
// (cancelling keeps them), the rejection reason only for a rejection before approval.
TEST(OrderDetailDisplayTest, SectionsShowTheRowsTheOrderHas)
{
    const OrderDetailDisplayData plain = OrderDetailDisplay::fromOrder(plainOrder(), QStringLiteral("en"));
    // An exact list, so an extra row fails too: with no creator name and no notes given, neither
    // of those rows may appear.
    EXPECT_EQ(labels(plain.summaryRows),
              (QStringList{tr("order_detail_work_order_number"), tr("order_detail_status"), tr("order_detail_priority"),
                           tr("order_detail_created_at"), tr("order_detail_created_time")}));
    EXPECT_EQ(value(plain.summaryRows, "order_detail_status"), tr("order_status_pending_approval"));
    EXPECT_TRUE(plain.approvalRows.isEmpty() && plain.holdRows.isEmpty() && plain.cancellationRows.isEmpty()
                && plain.assemblyRows.isEmpty());
    EXPECT_EQ(labels(plain.customerRows), (QStringList{tr("create_offer_customer_title"), tr("create_offer_city"),
                                                       tr("create_offer_contact_name"), tr("create_offer_contact_phone")}));
    // The phone row comes last and carries a number to dial in addition to its text.
    EXPECT_TRUE(plain.customerRows.last().dialNumber.has_value());
    // The fixture's volume of 12.5 is written with two decimals and its unit.
    EXPECT_EQ(value(plain.tankRows, "tank_volume"), QStringLiteral("12.50 m³"));

    Order noted = plainOrder();
    noted.specialNotes = QStringLiteral("  Deliver in May  ");
    // The names after the language are told apart by position only: the creator is the sixth
    // argument, the canceller the fifth and the person who set the hold the seventh. Moving one
    // puts the name into another section.
    const OrderDetailDisplayData withCreator =
        OrderDetailDisplay::fromOrder(noted, QStringLiteral("en"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Murat"));
    EXPECT_EQ(value(withCreator.summaryRows, "order_detail_created_by"), QStringLiteral("Murat"));
    // The notes are trimmed before display.
    EXPECT_EQ(value(withCreator.summaryRows, "order_detail_special_notes"), QStringLiteral("Deliver in May"));

    struct Case {
        const char *name;
        Order order;
        bool reasonRow;
    };
    // Only the first case meets both conditions, a cancellation out of pending approval and a
    // reason with visible text. The second has the text but was already approved; the third was
    // pending, but its reason is blank after trimming.
    const QList<Case> cases{
        {"rejected while pending", cancelledFrom(QStringLiteral("pendingApproval"), QStringLiteral(" Too big ")), true},
        {"cancelled after approval", cancelledFrom(QStringLiteral("approved"), QStringLiteral("Too big")), false},
        {"rejected with a blank reason", cancelledFrom(QStringLiteral("pendingApproval"), QStringLiteral("  ")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OrderDetailDisplayData data =
            OrderDetailDisplay::fromOrder(c.order, QStringLiteral("en"), std::nullopt, std::nullopt, QStringLiteral("Selin"));
        // The canceller's row is expected in all three cases, whether or not a reason row follows.
        EXPECT_EQ(value(data.cancellationRows, "order_detail_cancelled_by"), QStringLiteral("Selin"));
        EXPECT_EQ(labels(data.cancellationRows).contains(tr("order_detail_rejection_reason")), c.reasonRow);
        if (c.reasonRow)
            EXPECT_EQ(value(data.cancellationRows, "order_detail_rejection_reason"), QStringLiteral("Too big"));
    }

    // Cancelling does not release a hold: the status says cancelled, the hold rows stay.
    Order heldThenCancelled = cancelledFrom(QStringLiteral("approved"), std::nullopt);
    heldThenCancelled.isOnHold = true;
    heldThenCancelled.holdReason = OrderHoldReason::paymentNotMade;
    // Blank notes give no row, which is why the expected list below goes from the reason straight
    // to who set the hold, the date and the time.
    heldThenCancelled.holdNotes = QStringLiteral("  ");
    heldThenCancelled.holdSetAt = at(3);
    const OrderDetailDisplayData held =
        OrderDetailDisplay::fromOrder(heldThenCancelled, QStringLiteral("en"), std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, QStringLiteral("-"));
    EXPECT_EQ(value(held.summaryRows, "order_detail_status"), tr("order_status_cancelled"));
    EXPECT_EQ(labels(held.holdRows), (QStringList{tr("order_detail_hold_reason"), tr("order_detail_held_by"),
                                                   tr("order_detail_held_at"), tr("order_detail_held_time")}));
    EXPECT_EQ(value(held.holdRows, "order_detail_hold_reason"), tr("order_hold_reason_paymentNotMade"));
    // Without a reason the hold shows no reason row.
    heldThenCancelled.holdReason.reset();
    EXPECT_FALSE(labels(OrderDetailDisplay::fromOrder(heldThenCancelled, QStringLiteral("en")).holdRows)
                     .contains(tr("order_detail_hold_reason")));
}

TEST(OrderDetailDisplayTest, StageMetadataNeedsItsAuthor)
{
    // The fields are stage label, time of entry, user id, user name and notes. The padded notes
    // check that trimming happens here too.
    OrderProductionStageEntry done{QStringLiteral("Welding"), firmClock(2024, 3, 5, 14, 7), QStringLiteral("u1"),
                                   QStringLiteral("Emre"), QStringLiteral("  Seams checked ")};
    // The expected text fills the translated templates by hand: user and time on the first line,
    // the notes on a second one after a line break.
    EXPECT_EQ(OrderProductionStageDisplay::metadataLine(done, QStringLiteral("en")),
              tr("order_production_stage_entry_meta")
                      .replace(QStringLiteral("{user}"), QStringLiteral("Emre"))
                      .replace(QStringLiteral("{datetime}"), QStringLiteral("03/05/2024 14:07"))
                  + QLatin1Char('\n')
                  + tr("order_production_completion_notes_display").replace(QStringLiteral("{notes}"), QStringLiteral("Seams checked")));
    // Without a name the whole text goes, date and notes included, although the entry still has
    // its user id.
    done.enteredByUserName = QString();
    EXPECT_EQ(OrderProductionStageDisplay::metadataLine(done, QStringLiteral("en")), QString());
}

namespace {

// Needed for rows built in Turkish, where value() would find no English label; the tests then
// search the values alone.
QStringList valuesOf(const QList<OrderDetailInfoRow> &rows)
{
    QStringList out;
    for (const OrderDetailInfoRow &row : rows)
        out << row.value;
    return out;
}

} // namespace

// A stored instant reads as the firm's day and time on every computer, whatever the machine's
// zone: 22:30 UTC on 2 January is 01:30 on 3 January in the firm's Istanbul, as the plan and the
// reports count it.
TEST(FirmDay, AStoredInstantReadsAsTheFirmsDayWhateverTheMachinesZone)
{
    // Built from UTC before any zone is set, so each pass of the loop below starts from the same
    // instant.
    const cloud::Timestamp lateEvening = cloud::Timestamp::fromDateTime(QDateTime(QDate(2025, 1, 2), QTime(22, 30), Qt::UTC));
    // Hides the tr() helper inside this test; here the name is the language code.
    const QString tr = QStringLiteral("tr");
    // The zones fall on both sides of the firm's: this instant is 17:30 on 2 January in New York
    // and 07:30 on 3 January in Tokyo. Code reading the local clock would miss 01:30 there, while
    // under Europe/Istanbul alone it would pass unnoticed.
    for (const char *zone : {"UTC", "America/New_York", "Europe/Istanbul", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        // Must be declared before the records below, so that they are converted and formatted
        // while it is alive; it ends with each pass.
        testsupport::MachineZone machine(zone);

        FinancialRecord record;
        record.approvedAt = lateEvening;
        QStringList accounting;
        for (const features::offers::OfferDetailInfoRow &row : FinancialRecordDisplay::fromRecord(record, tr).rows)
            accounting << row.value;
        // On failure all values are printed, joined by bars, as the search does not say which row
        // was wrong.
        EXPECT_TRUE(accounting.contains(QStringLiteral("03.01.2025"))) << accounting.join(QLatin1Char('|')).toStdString();

        Order order = plainOrder();
        order.createdAt = lateEvening;
        // The approval rows are checked below, so the order needs its approved status and time
        // besides the creation time.
        order.status = OrderStatus::approved;
        order.approvedAt = lateEvening;
        EXPECT_TRUE(OrderListMetadataDisplay::primaryLine(order, tr).startsWith(QStringLiteral("03.01.2025")));
        const OrderDetailDisplayData detail = OrderDetailDisplay::fromOrder(order, tr);
        EXPECT_TRUE(valuesOf(detail.summaryRows).contains(QStringLiteral("03.01.2025")));
        EXPECT_TRUE(valuesOf(detail.summaryRows).contains(QStringLiteral("01:30")));
        EXPECT_TRUE(valuesOf(detail.approvalRows).contains(QStringLiteral("01:30")));
        const OrderProductionStageEntry stage{QStringLiteral("Kesim"), lateEvening, QStringLiteral("w"), QStringLiteral("Worker"), std::nullopt};
        EXPECT_TRUE(OrderProductionStageDisplay::metadataLine(stage, tr).contains(QStringLiteral("03.01.2025 01:30")))
            << OrderProductionStageDisplay::metadataLine(stage, tr).toStdString();

        features::offers::Offer offer;
        // The offer holds a QDateTime, not a Timestamp, so the conversion itself also runs under
        // the machine's zone before the two offer formatters read it.
        offer.date = lateEvening.toDateTime();
        offer.offerNumber = QStringLiteral("N1");
        EXPECT_TRUE(features::offers::OfferVyrelListCardDisplay::metadataLine(offer, tr).startsWith(QStringLiteral("03.01.2025")));
        EXPECT_EQ(features::offers::formatOfferDateTime(offer.date, tr), QStringLiteral("03.01.2025 01:30"));
    }
}
