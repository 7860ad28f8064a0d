/*
 * Checks that an order survives its two stored forms, the JSON map of the device cache and the
 * typed cloud document, and that reading either form gives the same result. Cases are tables: each
 * row changes one thing in an order, map or document built afresh from the fixtures, so rows do
 * not affect one another. Reads that should fail are turned into values, a message or a
 * ReadOutcome, so that failures can be compared like orders. The last tests hold the direct
 * document read against the longer way through a plain map, and check which id wins.
 */
#include "core/utils/firestore_json.h"
#include "core/utils/format_exception.h"
#include "features/orders/domain/order_document_dates.h"
#include "features/orders/domain/order_json.h"
#include "tests/features/orders/order_fixtures.h"
#include "tests/support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace orderfixtures;

namespace {

// The device cache keeps the map as JSON text.
QJsonObject throughText(const QJsonObject &json)
{
    // Going out to bytes and back drops whatever lives only in the in-memory object. Text that did
    // not parse would come back as an empty object, and the order comparison would then show it.
    return QJsonDocument::fromJson(QJsonDocument(json).toJson(QJsonDocument::Compact)).object();
}

// Runs a read for its failure text alone; the order it returns is dropped. Only FormatException is
// caught, so another kind of exception leaves the helper and fails the test.
QString readFailure(const std::function<void()> &read)
{
    try {
        read();
    } catch (const core::FormatException &error) {
        return error.message();
    }
    // A fixed marker stands for success, so a test expecting a failure can compare against it
    // instead of needing a flag.
    return QStringLiteral("(no failure)");
}

TEST(OrderJsonTest, BothStoredFormsReadBackTheSameOrderToTheMicrosecond)
{
    for (const Order &order : {plainOrder(), fullOrder()}) {
        EXPECT_EQ(OrderJson::fromJson(throughText(OrderJson::toJson(order))), order);
        // The document read gets the id as a separate argument, while the map read above has
        // nothing but the map to take it from.
        EXPECT_EQ(OrderJson::fromFirestore(order.id, OrderJson::toFirestore(order)), order);
    }
}

TEST(OrderJsonTest, TheDocumentKeepsItsEightInstantsAsTimestampsAndEverythingElseAsTheMap)
{
    // The full order is needed here: the loop looks up every timestamp key in the document, so
    // each of those fields must have been written.
    const Order order = fullOrder();
    const cloud::MapValue document = OrderJson::toFirestore(order);
    for (const QString &key : OrderJson::timestampKeys())
        EXPECT_TRUE(document.at(key).isTimestamp()) << key.toStdString();
    EXPECT_EQ(document.at(QStringLiteral("createdAt")).toTimestamp(), order.createdAt);
    // A date by name, but not one of the timestamp keys: it stays text in the document, as it is
    // in the map.
    EXPECT_TRUE(document.at(QStringLiteral("sourceOfferDate")).isString());
    EXPECT_TRUE(document.at(QStringLiteral("volume")).isDouble());
    // Equal sizes show that turning the map into a document neither drops a key nor adds one.
    EXPECT_EQ(document.size(), size_t(OrderJson::toJson(order).size()));
}

// One row of the write table: change edits a plain order, then the value written under key is
// compared with expected. The name appears only in the failure output.
struct WriteCase {
    const char *name;
    std::function<void(Order &)> change;
    const char *key;
    QJsonValue expected; // undefined: the key is left out
};

TEST(OrderJsonTest, OptionalKeysAreWrittenOnlyWhenTheyHoldSomething)
{
    // QJsonObject::value gives Undefined for a key that is not there, so an Undefined row proves
    // absence, not a stored null. Blank hold notes are left out, yet " late " is written with its
    // spaces: trimming decides whether to write, not what. An empty specialNotes is still written,
    // as an empty text.
    const WriteCase cases[] = {
        {"unit 1 of 1", [](Order &) {}, "sourceOfferUnitIndex", QJsonValue::Undefined},
        {"quantity 1", [](Order &) {}, "sourceOfferQuantity", QJsonValue::Undefined},
        {"unit 2", [](Order &o) { o.sourceOfferUnitIndex = 2; o.sourceOfferQuantity = 3; }, "sourceOfferUnitIndex", 2},
        {"of 3", [](Order &o) { o.sourceOfferUnitIndex = 2; o.sourceOfferQuantity = 3; }, "sourceOfferQuantity", 3},
        {"not on hold", [](Order &) {}, "isOnHold", QJsonValue::Undefined},
        {"on hold", [](Order &o) { o.isOnHold = true; }, "isOnHold", true},
        {"blank hold notes", [](Order &o) { o.holdNotes = QStringLiteral("   "); }, "holdNotes", QJsonValue::Undefined},
        {"hold notes untrimmed", [](Order &o) { o.holdNotes = QStringLiteral(" late "); }, "holdNotes", QStringLiteral(" late ")},
        {"no stages done", [](Order &) {}, "completedProductionStages", QJsonValue::Undefined},
        {"no stage count", [](Order &) {}, "completedProductionStageCount", QJsonValue::Undefined},
        {"two stages done: count",
         [](Order &o) { o.completedProductionStages = {entry(QStringLiteral("A")), entry(QStringLiteral("B"))}; },
         "completedProductionStageCount", 2},
        {"no revision", [](Order &) {}, "activeRevisionNumber", QJsonValue::Undefined},
        {"no runs", [](Order &) {}, "productionRuns", QJsonValue::Undefined},
        {"no grants", [](Order &) {}, "visibleToUserIds", QJsonValue::Undefined},
        {"no work order yet", [](Order &) {}, "workOrderNumber", QJsonValue::Undefined},
        {"schema always", [](Order &) {}, "schemaVersion", 5},
        {"notes always", [](Order &) {}, "specialNotes", QString()},
        {"module flag always", [](Order &) {}, "hasModuleConfiguration", true},
    };
    for (const WriteCase &c : cases) {
        // A new order for each row, so that a hold or a unit index set by one row cannot reach the
        // next.
        Order order = plainOrder();
        c.change(order);
        EXPECT_EQ(OrderJson::toJson(order).value(QLatin1String(c.key)), c.expected) << c.name;
    }
}

// One row of the read table. The check runs twice, on the order read from the map and on the one
// read from the document, so it must hold for both.
struct ReadCase {
    const char *name;
    QJsonObject changes; // null values remove the key
    std::function<void(const Order &)> check;
};

TEST(OrderJsonTest, OlderLayoutsAndUnknownValuesReadAsTheirNearestMeaning)
{
    // The order of the labels matters: a stored stage count means that many labels from the start
    // of this list.
    const QJsonArray threeLabels = {QStringLiteral("Kesim"), QStringLiteral("Büküm"), QStringLiteral("Kaynak")};
    // Unknown texts fall back to a fixed value instead of failing: status "lost" reads as
    // pendingApproval, priority "asap" as normal. A fractional work order number is cut, not
    // rounded, so 3005.7 gives 3005, and from a list of numbers the first is taken. In the last
    // row 11:00 at +03:00 is 08:00 UTC, and the fraction .000250 is the 250 microseconds of
    // at(250).
    const ReadCase cases[] = {
        {"older status", {{"status", "shipped"}}, [](const Order &o) { EXPECT_EQ(o.status, OrderStatus::approved); }},
        {"unknown status", {{"status", "lost"}}, [](const Order &o) { EXPECT_EQ(o.status, OrderStatus::pendingApproval); }},
        {"no status", {{"status", QJsonValue::Null}},
         [](const Order &o) { EXPECT_EQ(o.status, OrderStatus::pendingApproval); }},
        {"priority on hold", {{"priority", "onHold"}}, [](const Order &o) { EXPECT_EQ(o.priority, OrderPriority::low); }},
        {"unknown priority", {{"priority", "asap"}}, [](const Order &o) { EXPECT_EQ(o.priority, OrderPriority::normal); }},
        {"unknown hold reason", {{"holdReason", "weather"}},
         [](const Order &o) { EXPECT_EQ(o.holdReason, OrderHoldReason::other); }},
        {"no hold reason", {}, [](const Order &o) { EXPECT_EQ(o.holdReason, std::nullopt); }},
        {"work order numbers list", {{"workOrderNumbers", QJsonArray{3012, 3013}}},
         [](const Order &o) { EXPECT_EQ(o.workOrderNumber, 3012); }},
        {"empty work order numbers", {{"workOrderNumbers", QJsonArray{}}},
         [](const Order &o) { EXPECT_EQ(o.workOrderNumber, std::nullopt); }},
        {"real work order number", {{"workOrderNumber", 3005.7}},
         [](const Order &o) { EXPECT_EQ(o.workOrderNumber, 3005); }},
        {"stage count within the labels", {{"productionStageSnapshot", threeLabels}, {"completedProductionStageCount", 3}},
         [](const Order &o) {
             // A count of 3 with three labels marks all three as done. The assertion stops this
             // lambda before at(2) could go out of range. In the next row a count of 5 is held to
             // the three labels there are.
             ASSERT_EQ(o.completedProductionStages.size(), 3);
             EXPECT_EQ(o.completedProductionStages.at(2), OrderProductionStageEntry{QStringLiteral("Kaynak")});
             // A bare count says nothing about who finished a stage or when, so the rebuilt
             // entries carry no metadata.
             EXPECT_FALSE(o.completedProductionStages.at(0).hasEntryMetadata());
         }},
        {"stage count beyond the labels", {{"productionStageSnapshot", threeLabels}, {"completedProductionStageCount", 5}},
         [](const Order &o) { EXPECT_EQ(o.completedProductionStages.size(), 3); }},
        {"labels without runs", {{"productionStageSnapshot", threeLabels}, {"completedProductionStageCount", 1}},
         [](const Order &o) {
             // With labels but no productionRuns key, one run is made up from the order's own
             // fields, under revision 0 and without a start time. An empty list that is present,
             // as in the next row, is taken at its word and gives no runs.
             ASSERT_EQ(o.productionRuns.size(), 1);
             EXPECT_EQ(o.productionRuns.at(0).revisionNumber, 0);
             EXPECT_EQ(o.productionRuns.at(0).stageSnapshot.size(), 3);
             // The count of 1 gives the order one completed stage, and the made-up run must list
             // that same stage.
             EXPECT_EQ(o.productionRuns.at(0).completedStages, o.completedProductionStages);
             EXPECT_EQ(o.productionRuns.at(0).startedAt, std::nullopt);
         }},
        {"empty runs list", {{"productionStageSnapshot", threeLabels}, {"productionRuns", QJsonArray{}}},
         [](const Order &o) { EXPECT_TRUE(o.productionRuns.isEmpty()); }},
        {"non-map runs skipped", {{"productionRuns", QJsonArray{7, QJsonObject{{"revisionNumber", 2}}}}},
         [](const Order &o) {
             // The 7 is passed over without failing the read, and the map beside it is kept.
             ASSERT_EQ(o.productionRuns.size(), 1);
             EXPECT_EQ(o.productionRuns.at(0).revisionNumber, 2);
         }},
        {"grants keep only texts", {{"visibleToUserIds", QJsonArray{"u1", 7, "u2"}}},
         [](const Order &o) { EXPECT_EQ(o.visibleToUserIds, (QStringList{QStringLiteral("u1"), QStringLiteral("u2")})); }},
        {"no module flag", {{"hasModuleConfiguration", QJsonValue::Null}},
         [](const Order &o) { EXPECT_TRUE(o.hasModuleConfiguration); }},
        {"malformed thickness snapshot", {{"thicknessSnapshot", "thin"}},
         [](const Order &o) { EXPECT_EQ(o.thicknessSnapshot, std::nullopt); }},
        {"empty optional date", {{"approvedAt", ""}}, [](const Order &o) { EXPECT_EQ(o.approvedAt, std::nullopt); }},
        {"date with offset", {{"approvedAt", "2024-05-06 11:00:00.000250+03:00"}},
         [](const Order &o) { EXPECT_EQ(o.approvedAt, at(250)); }},
    };
    for (const ReadCase &c : cases) {
        QJsonObject json = OrderJson::toJson(plainOrder());
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
            // Null serves as the removal mark, so a row cannot store a real JSON null; it tests a
            // missing key.
            if (it.value().isNull())
                json.remove(it.key());
            else
                json.insert(it.key(), it.value());
        }
        // The expectations sit inside the row's lambda and do not print its name, so the trace
        // adds it to each failure, whichever of the two reads it came from.
        SCOPED_TRACE(c.name);
        c.check(OrderJson::fromJson(json));
        // The document path reads the same map the same way.
        cloud::MapValue document;
        // Each value is converted as it stands, so dates arrive in this document as texts rather
        // than timestamps. The document read has to accept both.
        for (auto it = json.begin(); it != json.end(); ++it)
            document.emplace(it.key(), core::FirestoreJson::toValue(it.value()));
        c.check(OrderJson::fromFirestore(plainOrder().id, document));
    }
}

// One bad field must make the whole read throw instead of giving an order with a gap. This is the
// other side of the lenient rows above: an unknown status text is accepted, but a status that is a
// number is not.
TEST(OrderJsonTest, DamagedRecordsFailAsAWhole)
{
    const Order order = plainOrder();
    // Gives a valid document with one field replaced, or with the field erased when value is
    // nullopt.
    auto documentWith = [&](const QString &key, std::optional<cloud::Value> value) {
        cloud::MapValue document = OrderJson::toFirestore(order);
        if (value)
            document[key] = *value;
        else
            document.erase(key);
        return document;
    };
    // createdAt is required, so a missing key fails, and the message reports it as null.
    EXPECT_EQ(readFailure([&] { OrderJson::fromFirestore(order.id, documentWith(QStringLiteral("createdAt"), std::nullopt)); }),
              QStringLiteral("Unsupported order date value: null"));
    // An optional date may be missing or empty, but a value of the wrong type still fails. The
    // message ends with the value found, here 5.
    EXPECT_EQ(readFailure([&] { OrderJson::fromFirestore(order.id, documentWith(QStringLiteral("approvedAt"), cloud::Value(qint64(5)))); }),
              QStringLiteral("Unsupported order date value: 5"));

    // A null here again means that the key is removed, which makes customerTitle a required field.
    // The rest have a wrong type, a fraction where a whole number is needed, or a text that is no
    // date, such as month 13.
    const std::pair<const char *, QJsonValue> badValues[] = {
        {"customerTitle", QJsonValue::Null}, {"aFull", QStringLiteral("3")}, {"aHalf", 0.5},
        {"volume", QStringLiteral("12")},    {"createdAt", QStringLiteral("yesterday")},
        {"approvedAt", QStringLiteral("2024-13-45")}, {"isStainless", 1}, {"status", 2},
    };
    for (const auto &[key, value] : badValues) {
        QJsonObject json = OrderJson::toJson(order);
        if (value.isNull())
            json.remove(QLatin1String(key));
        else
            json.insert(QLatin1String(key), value);
        // Only the fact of a FormatException is checked, not its wording; the key in the output
        // tells which row was read without complaint.
        EXPECT_NE(readFailure([&] { OrderJson::fromJson(json); }), QStringLiteral("(no failure)")) << key;
    }
}

// What a read gave: the order, or the failure's message.
struct ReadOutcome {
    std::optional<Order> order;
    QString failure;
    // The default comparison covers both members, so two failed reads are equal only when their
    // messages match too.
    friend bool operator==(const ReadOutcome &, const ReadOutcome &) = default;
};

// Like readFailure, but keeps the order as well, so that a success can be compared with a success.
ReadOutcome outcomeOf(const std::function<Order()> &read)
{
    try {
        return {read(), QString()};
    } catch (const core::FormatException &error) {
        return {std::nullopt, error.message()};
    }
}

// The document is read as it is stored, and answers every value as the map the document used to be
// turned into first (dates as local texts) answers it: the same order or the same failure.
TEST(OrderJsonTest, TheDocumentReadsAsItsPlainMapReads)
{
    const cloud::Timestamp instant = at(250000);
    // The rows cross field types with value types: numbers for texts, whole and fractional doubles
    // for integers, bytes, timestamps in text fields, and lists of mixed elements. No expected
    // result is given, because the plain map read supplies it.
    const std::pair<const char *, cloud::Value> cases[] = {
        {"sourceOfferCurrency", qint64(5)},
        {"sourceOfferCurrency", cloud::Value::fromBytes("TL")},
        {"sourceOfferCurrency", instant},
        {"customerTitle", cloud::Value()},
        {"aFull", 3.0},
        {"aFull", 3.5},
        {"aFull", "3"},
        {"volume", qint64(12)},
        {"volume", true},
        {"isStainless", qint64(1)},
        {"sourceOfferDate", ""},
        {"sourceOfferDate", "2024-13-45"},
        {"sourceOfferDate", qint64(7)},
        {"sourceOfferDate", "2024-05-06 11:00:00.000250+03:00"},
        {"createdAt", "2024-05-06"},
        {"createdAt", ""},
        {"createdAt", 2.5},
        {"approvedAt", instant},
        {"approvedAt", ""},
        {"approvedAt", "soon"},
        {"approvedAt", true},
        {"approvedAt", cloud::Value()},
        {"holdSetAt", cloud::ArrayValue{instant}},
        {"workOrderNumber", 3005.7},
        {"workOrderNumbers", cloud::ArrayValue{"3012"}},
        {"visibleToUserIds", cloud::ArrayValue{"u1", qint64(7), instant, ""}},
        {"productionStageSnapshot", cloud::ArrayValue{"Kesim", qint64(2), 2.5, true, cloud::Value(), cloud::MapValue{{"a", 1}}}},
        {"plannedAssemblyDateKeys", "2024-05-06"},
        {"completedProductionStageCount", qint64(1)},
    };
    const Order order = plainOrder();
    for (const auto &[key, value] : cases) {
        cloud::MapValue document = OrderJson::toFirestore(order);
        document[QLatin1String(key)] = value;
        // The reference answer: the document is first turned into a plain map and then read as
        // JSON. createdAt is passed by itself, and mid(1) hands over the timestamp keys that
        // follow the first one.
        const ReadOutcome asMap = outcomeOf([&] {
            return OrderJson::fromJson(OrderDocumentDates::toPlainMap(document, order.id, QStringLiteral("createdAt"),
                                                                      OrderJson::timestampKeys().mid(1),
                                                                      QStringLiteral("Unsupported order date value: ")));
        });
        const ReadOutcome asDocument = outcomeOf([&] { return OrderJson::fromFirestore(order.id, document); });
        // A row passes when both ways fail with the same message as well as when both give the
        // same order. The output shows both messages, and an empty one means that this side read
        // an order.
        EXPECT_EQ(asDocument, asMap) << key << " = " << value.toDebugString().toStdString() << ": "
                                     << asDocument.failure.toStdString() << " / " << asMap.failure.toStdString();
    }
}

TEST(OrderJsonTest, TheDocumentIdIsTheOrderId)
{
    cloud::MapValue document = OrderJson::toFirestore(plainOrder());
    // A leftover id field inside the document must lose to the id passed in, so the result is
    // doc-9 and not stale.
    document[QStringLiteral("id")] = QStringLiteral("stale");
    EXPECT_EQ(OrderJson::fromFirestore(QStringLiteral("doc-9"), document).id, QStringLiteral("doc-9"));
}

} // namespace
