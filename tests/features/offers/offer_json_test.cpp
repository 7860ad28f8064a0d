/*
 * Checks how an Offer is turned into its two stored forms, a local JSON map and a Firestore
 * document, and how both are read back. The round-trip tests start from a plain or a full fixture
 * offer, write it, read it and compare field by field. The failure tests change single keys in the
 * stored form and expect either a tolerant reading or a FormatException whose text names the
 * problem. The local map is usually the starting point, and documentWith carries the same change
 * over to the document, so that one table of cases covers both readers. The last tests cover what
 * only a document can hold, such as native timestamps, and the text form of dates.
 */
#include "core/utils/firestore_json.h"
#include "core/utils/format_exception.h"
#include "features/offers/domain/offer_date_text.h"
#include "tests/features/offers/offer_fixtures.h"
#include "tests/support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace offerfixtures;

namespace {

// Compares member by member instead of with one equality, so a failed round trip names the field
// that was lost, since the macro prints the field's own name. A field added to Offer has to be
// added here too, or the round trips will not notice when it is dropped.
void expectSameOffer(const Offer &a, const Offer &b)
{
#define SAME(field) EXPECT_EQ(a.field, b.field) << #field
    SAME(id); SAME(offerNumber); SAME(customerTitle); SAME(city); SAME(contactName); SAME(contactPhone);
    SAME(currency); SAME(isVatFree); SAME(priceExclVat); SAME(priceInclVat); SAME(date);
    SAME(aFull); SAME(aHalf); SAME(bFull); SAME(bHalf); SAME(hFull); SAME(hHalf);
    SAME(isStainless); SAME(isOfficial); SAME(hasModuleConfiguration); SAME(length); SAME(width); SAME(height);
    SAME(volume); SAME(material); SAME(createdByUserId); SAME(quantity); SAME(isShippingExcluded);
    SAME(isAssemblyExcluded); SAME(specialNotes); SAME(paymentType); SAME(paymentTypeAdjustmentPercent);
    SAME(exchangeRate); SAME(discountPercent); SAME(discountAmountInclVat); SAME(additionalMarginPercent);
    SAME(additionalAmountInclVat); SAME(isRevision); SAME(revisionNumber); SAME(rootOfferId); SAME(parentOfferId);
    SAME(linkedOrderId); SAME(revisionOperationalCostInclVat); SAME(revisionOperationalCostBearer);
    SAME(visibleToUserIds); SAME(lastEditedAt); SAME(lastEditedByUserId); SAME(lastEditReason);
    SAME(archiveEmailSentAt); SAME(thicknessSnapshot);
#undef SAME
}

// As a set, the keys compare without regard to order. The list is held in a variable because both
// iterators must come from the same list.
QSet<QString> keysOf(const QJsonObject &json)
{
    const QStringList keys = json.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// The local cache keeps the map as JSON text.
QJsonObject throughText(const QJsonObject &json)
{
    // Going through text shows losses that an in-memory object would hide: a double that is not
    // finite, for example, has no JSON form and would come back as null.
    return QJsonDocument::fromJson(QJsonDocument(json).toJson(QJsonDocument::Compact)).object();
}

// The offer's document with the keys a case changed in its local map changed the same way.
cloud::MapValue documentWith(const Offer &offer, const QJsonObject &changed)
{
    // Starting from toFirestore keeps the native types of the keys a case leaves alone: the date
    // stays a timestamp unless the case itself replaces it with text.
    cloud::MapValue document = offer.toFirestore();
    const QJsonObject original = offer.toJson();
    for (auto it = original.begin(); it != original.end(); ++it) {
        // A key the case removed from the map must also go from the document, or the document
        // would still hold the good value and the case would test nothing.
        if (!changed.contains(it.key()))
            document.erase(it.key());
    }
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        // For a key the original lacks, value() gives Undefined, which differs from what the case
        // inserted, so added keys are copied as well as altered ones.
        if (original.value(it.key()) != it.value())
            document[it.key()] = core::FirestoreJson::toValue(it.value());
    }
    return document;
}

// Runs the read and returns the message of its FormatException, or a null string when nothing was
// thrown. A read that wrongly succeeds therefore fails the caller's comparison with the expected
// text. An exception of another type is not caught and ends the test as a failure.
QString failureOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const core::FormatException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(OfferJsonTest, DefaultOfferWritesOnlyTheAlwaysWrittenKeysAndReadsBackEqual)
{
    const Offer offer = plainOffer();
    const QJsonObject json = offer.toJson();

    // The comparison is for the exact set, so a key that starts to be written for a default offer
    // fails here just like one that goes missing.
    const QSet<QString> always = {
        "id", "offerNumber", "customerTitle", "city", "contactName", "contactPhone", "currency", "isVatFree",
        "priceExclVat", "priceInclVat", "date", "aFull", "aHalf", "bFull", "bHalf", "hFull", "hHalf",
        "isStainless", "isOfficial", "volume", "material", "quantity", "isShippingExcluded",
        "isAssemblyExcluded", "paymentType"};
    EXPECT_EQ(keysOf(json), always);
    // The text has no zone mark because the fixture's date is in local time; a UTC date would end
    // in Z.
    EXPECT_EQ(json.value("date").toString(), "2024-01-01T12:00:00.000");
    EXPECT_EQ(json.value("paymentType").toString(), QString::fromUtf8("SİPARİŞTE PEŞİN OLARAK"));

    const Offer read = Offer::fromJson(throughText(json));
    expectSameOffer(read, offer);
    // Whole amounts stay reals in the document and counts stay integers.
    const cloud::MapValue document = offer.toFirestore();
    EXPECT_TRUE(document.at("priceExclVat").isDouble());
    EXPECT_TRUE(document.at("aFull").isInteger());
    // Neither key is in the written set above, so false and 1 are what the reader supplies for
    // missing revision data.
    EXPECT_FALSE(read.isRevision);
    EXPECT_EQ(read.revisionNumber, 1);
}

TEST(OfferJsonTest, FullOfferRoundTripsThroughBothStoredForms)
{
    const Offer offer = fullOffer();
    const QJsonObject json = offer.toJson();
    // The two edit stamps differ in their zone: this one is kept in UTC and ends in Z, while the
    // archive date below is local and carries no mark. The comparison after the round trip relies
    // on that difference surviving.
    EXPECT_EQ(json.value("lastEditedAt").toString(), "2024-03-06T08:00:00.005Z");
    EXPECT_EQ(json.value("archiveEmailSentAt").toString(), "2024-03-07T09:30:00.000");
    EXPECT_EQ(json.value("isRevision"), QJsonValue(true));
    EXPECT_EQ(json.value("revisionNumber").toInteger(), 2);
    expectSameOffer(Offer::fromJson(throughText(json)), offer);

    const cloud::MapValue document = offer.toFirestore();
    // Asserted, not just expected, because the next line converts the value to a timestamp and
    // makes no sense for another type. Only the offer's date becomes a native timestamp here;
    // lastEditedAt stays text in the document as well.
    ASSERT_TRUE(document.at("date").isTimestamp());
    EXPECT_EQ(document.at("date").toTimestamp(), cloud::Timestamp::fromDateTime(offer.date));
    EXPECT_TRUE(document.at("lastEditedAt").isString());
    EXPECT_TRUE(document.at("quantity").isInteger());
    EXPECT_TRUE(document.at("discountAmountInclVat").isDouble());
    EXPECT_EQ(cloud::Value(document.at("thicknessSnapshot").toMap().at("layerMm").toArray().at(0)), cloud::Value(3.0));
    // The id is handed over separately, as the reader takes it from the argument and not from the
    // map.
    expectSameOffer(Offer::fromFirestore(offer.id, document), offer);
}

TEST(OfferJsonTest, OptionalValuesAreWrittenOnlyWhenTheyCarrySomething)
{
    Offer offer = plainOffer();
    // The same kind of negative figure is treated in two ways: this adjustment may be negative and
    // is written, while a negative discount, margin or operational cost is dropped.
    offer.paymentTypeAdjustmentPercent = -2;
    offer.discountPercent = -2;
    offer.additionalMarginPercent = -1;
    offer.revisionOperationalCostInclVat = -5;
    // The optional holds an empty text here, which is not the same as holding nothing. It is still
    // left out, so it comes back as absent and this field does not round-trip exactly.
    offer.lastEditReason = QString();
    offer.revisionNumber = 1;
    const QJsonObject json = offer.toJson();

    EXPECT_EQ(json.value("paymentTypeAdjustmentPercent").toDouble(), -2);
    // The first five names were set above to values that count as nothing, with 1 being the
    // revision number a reader assumes anyway. The others are as the plain offer leaves them.
    for (const char *dropped : {"discountPercent", "additionalMarginPercent", "revisionOperationalCostInclVat",
                                "lastEditReason", "revisionNumber", "isRevision", "specialNotes",
                                "visibleToUserIds", "exchangeRate", "createdByUserId", "thicknessSnapshot"})
        EXPECT_FALSE(json.contains(QLatin1String(dropped))) << dropped;

    const Offer read = Offer::fromJson(json);
    // Writing and reading together turn the dropped figures into 0, while the adjustment keeps its
    // sign.
    EXPECT_EQ(read.paymentTypeAdjustmentPercent, -2);
    EXPECT_EQ(read.discountPercent, 0);
    EXPECT_EQ(read.additionalMarginPercent, 0);
    EXPECT_FALSE(read.lastEditReason.has_value());
}

TEST(OfferJsonTest, LegacyOfferIsWrittenBackInItsLegacyForm)
{
    // A legacy record is made by taking the module counts out of a current one. The missing aFull
    // is what makes the reader treat it as legacy.
    QJsonObject stored = plainOffer().toJson();
    for (const char *key : {"aFull", "aHalf", "bFull", "bHalf", "hFull", "hHalf", "isOfficial"})
        stored.remove(QLatin1String(key));
    // Stored on purpose although the legacy reading ignores it: the offer must come back as not
    // stainless, and the key must not be written again.
    stored.insert("isStainless", true);
    stored.insert("length", 3.2);
    stored.insert("width", 2.1);
    stored.insert("height", 2);

    const Offer legacy = Offer::fromJson(stored);
    // The rest of the test says nothing about legacy records if this one is read as modular, so it
    // stops here.
    ASSERT_FALSE(legacy.hasModuleConfiguration);
    EXPECT_FALSE(legacy.isStainless);

    // Updating the pricing and writing it back, in both forms, keeps the size and adds no counts.
    Offer::PricingUpdate update;
    update.currency = "TL";
    update.priceExclVat = 900;
    update.priceInclVat = 1080;
    // The payment type is carried over from the offer, so that the update changes the prices and
    // the edit data only.
    update.paymentType = legacy.paymentType;
    update.lastEditedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::LocalTime);
    update.lastEditedByUserId = "editor";
    const Offer edited = legacy.withUpdatedPricing(update);
    const QJsonObject json = edited.toJson();
    // Writing zero counts would be harmful, because an aFull of 0 is still an aFull: the next read
    // would take the record for a modular one and the stored size would no longer be what
    // describes it.
    for (const char *key : {"aFull", "aHalf", "bFull", "bHalf", "hFull", "hHalf", "isStainless", "isOfficial"})
        EXPECT_FALSE(json.contains(QLatin1String(key))) << key;
    EXPECT_EQ(json.value("length").toDouble(), 3.2);

    // Both stored forms are read again, so a legacy offer has to stay legacy in the document as
    // well as in the cache.
    for (const Offer &again : {Offer::fromJson(throughText(json)), Offer::fromFirestore(edited.id, edited.toFirestore())}) {
        EXPECT_FALSE(again.hasModuleConfiguration);
        EXPECT_EQ(again.length, 3.2);
        EXPECT_EQ(again.width, 2.1);
        EXPECT_EQ(again.height, 2.0);
        EXPECT_EQ(again.priceExclVat, 900);
        // For a legacy offer the length in metres is the stored length itself, not one worked out
        // from module counts.
        EXPECT_EQ(again.lengthM(), 3.2);
    }

    // A legacy record without a size stays without one.
    stored.remove("height");
    // Read, written and read once more, so a height invented by either the reader or the writer
    // would show up.
    EXPECT_FALSE(Offer::fromJson(Offer::fromJson(stored).toJson()).height.has_value());
}

TEST(OfferJsonTest, ReaderToleratesWhatItMayAndRejectsWrongTypes)
{
    // A case sets either a check for a read that succeeds or the failure text for one that does
    // not. With neither, calling the empty check would throw.
    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> change;
        std::function<void(const Offer &)> check;
        const char *failure = nullptr; // text the failure starts with
        // The case is about the stored "id", which a document's own id replaces.
        bool storedIdOnly = false;
    };
    const Case cases[] = {
        {"missing offerNumber reads the id", [](QJsonObject &j) { j.remove("offerNumber"); },
         [](const Offer &o) { EXPECT_EQ(o.offerNumber, o.id); }},
        {"aFull alone makes a modular record", [](QJsonObject &j) { j.remove("aHalf"); j.remove("bHalf"); j.remove("hHalf"); },
         [](const Offer &o) {
             // Only the half counts are missing here, and they read as 0. The full counts are not
             // all optional: the case without hFull further down must fail.
             EXPECT_TRUE(o.hasModuleConfiguration);
             EXPECT_EQ(o.aHalf + o.bHalf + o.hHalf, 0);
             EXPECT_EQ(o.aFull, 3);
         }},
        {"no aFull is legacy and ignores isStainless", [](QJsonObject &j) { j.remove("aFull"); },
         [](const Offer &o) {
             // The other counts are still in the map, but without aFull they are not looked at, so
             // bFull reads as 0.
             EXPECT_FALSE(o.hasModuleConfiguration);
             EXPECT_FALSE(o.isStainless);
             EXPECT_FALSE(o.isOfficial);
             EXPECT_EQ(o.bFull, 0);
         }},
        {"integer prices are numbers", [](QJsonObject &j) { j.insert("priceExclVat", qint64(1000)); },
         [](const Offer &o) { EXPECT_EQ(o.priceExclVat, 1000.0); }},
        {"null optional text is absent", [](QJsonObject &j) { j.insert("createdByUserId", QJsonValue::Null); },
         [](const Offer &o) { EXPECT_FALSE(o.createdByUserId.has_value()); }},
        {"visibleToUserIds keeps its texts", [](QJsonObject &j) { j.insert("visibleToUserIds", QJsonArray{"a", 7, "b"}); },
         [](const Offer &o) { EXPECT_EQ(o.visibleToUserIds, QStringList({"a", "b"})); }},
        {"visibleToUserIds as text is empty", [](QJsonObject &j) { j.insert("visibleToUserIds", "a"); },
         [](const Offer &o) { EXPECT_TRUE(o.visibleToUserIds.isEmpty()); }},
        {"empty archive date is absent", [](QJsonObject &j) { j.insert("archiveEmailSentAt", ""); },
         [](const Offer &o) { EXPECT_FALSE(o.archiveEmailSentAt.has_value()); }},
        {"unparsable edit date is absent", [](QJsonObject &j) { j.insert("lastEditedAt", "yesterday"); j.insert("archiveEmailSentAt", 5); },
         [](const Offer &o) {
             // Both bad edit dates, an unreadable text and a number, read as absent. The offer's
             // own date is stricter, and the last case shows that an unreadable one is refused.
             EXPECT_FALSE(o.lastEditedAt.has_value());
             EXPECT_FALSE(o.archiveEmailSentAt.has_value());
         }},
        {"invalid thickness snapshot is absent", [](QJsonObject &j) { j.insert("thicknessSnapshot", QJsonObject{{"roofMm", "x"}}); },
         [](const Offer &o) { EXPECT_FALSE(o.thicknessSnapshot.has_value()); }},
        {"date with offset is that instant", [](QJsonObject &j) { j.insert("date", "2024-03-05T10:20:30.123456+03:00"); },
         [](const Offer &o) {
             // 10:20:30 at three hours ahead of UTC is 07:20:30, and the fraction .123456 is cut
             // to 123 milliseconds, which is as fine as a QDateTime goes.
             EXPECT_EQ(o.date, QDateTime(QDate(2024, 3, 5), QTime(7, 20, 30, 123), Qt::UTC));
             // QDateTime equality compares instants, so a local time of the same moment would pass
             // the line above. The time spec needs its own check.
             EXPECT_EQ(o.date.timeSpec(), Qt::UTC);
         }},
        {"date without zone is local", [](QJsonObject &j) { j.insert("date", "2024-03-05T10:20:30"); },
         [](const Offer &o) { EXPECT_EQ(o.date, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::LocalTime)); }},
        {"missing id", [](QJsonObject &j) { j.remove("id"); }, {}, "Offer field \"id\"", true},
        {"missing customer", [](QJsonObject &j) { j.remove("customerTitle"); }, {}, "Offer field \"customerTitle\""},
        {"numeric id", [](QJsonObject &j) { j.insert("id", 5); }, {}, "Offer field \"id\"", true},
        {"text flag", [](QJsonObject &j) { j.insert("isVatFree", "yes"); }, {}, "Offer field \"isVatFree\""},
        {"text price", [](QJsonObject &j) { j.insert("priceInclVat", "100"); }, {}, "Offer field \"priceInclVat\""},
        {"fractional count", [](QJsonObject &j) { j.insert("quantity", 1.5); }, {}, "Offer field \"quantity\""},
        {"null aFull", [](QJsonObject &j) { j.insert("aFull", QJsonValue::Null); }, {}, "Offer field \"aFull\""},
        {"modular without hFull", [](QJsonObject &j) { j.remove("hFull"); }, {}, "Offer field \"hFull\""},
        {"text revision number", [](QJsonObject &j) { j.insert("revisionNumber", "2"); }, {}, "Offer field \"revisionNumber\""},
        {"numeric notes", [](QJsonObject &j) { j.insert("specialNotes", 3); }, {}, "Offer field \"specialNotes\""},
        {"unparsable date", [](QJsonObject &j) { j.insert("date", "05.03.2024"); }, {}, "Invalid date format"},
    };
    // Each case is read from the local map and from the document holding the same change.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh map, so no change leaks into the next one.
        QJsonObject json = fullOffer().toJson();
        c.change(json);
        const cloud::MapValue document = documentWith(fullOffer(), json);
        // The lambdas hold references to this round's map and document and must not outlive the
        // loop body.
        const std::function<Offer()> forms[] = {[&] { return Offer::fromJson(json); },
                                                [&] { return Offer::fromFirestore("doc-1", document); }};
        for (int form = 0; form < 2; ++form) {
            SCOPED_TRACE(form == 0 ? "local map" : "document");
            const auto &read = forms[form];
            // Tested before the failure text, because these cases carry one for the local map. A
            // document's id comes from the argument, so a missing or numeric stored id does no
            // harm there.
            if (form == 1 && c.storedIdOnly) {
                EXPECT_EQ(read().id, "doc-1");
            } else if (c.failure) {
                const QString failure = failureOf([&] { read(); });
                // Only the start of the message is compared, which pins the field and leaves the
                // rest of the wording open. A read that succeeds gives a null string and fails
                // here.
                EXPECT_TRUE(failure.startsWith(QLatin1String(c.failure))) << failure.toStdString();
            } else {
                c.check(read());
            }
        }
    }
}

TEST(OfferJsonTest, DocumentValuesTheLocalMapCannotHoldReadByTheirType)
{
    // JSON has no timestamp type, so these values can reach the reader only through a document,
    // and the table above cannot express them.
    const cloud::Value stamp = cloud::Timestamp::fromMillisecondsSinceEpoch(5);
    struct Case {
        const char *key;
        cloud::Value value;
        const char *failure; // nothing when the read succeeds
    };
    // The failures are compared in full here, including the type each field asks for. A count may
    // be stored as a real as long as it is whole: 4.0 is accepted and 2.5 is not.
    const Case cases[] = {
        {"quantity", stamp, "Offer field \"quantity\" must be a whole number"},
        {"aFull", stamp, "Offer field \"aFull\" must be a whole number"},
        {"createdByUserId", stamp, "Offer field \"createdByUserId\" must be text"},
        {"isShippingExcluded", stamp, "Offer field \"isShippingExcluded\" must be true or false"},
        {"priceExclVat", stamp, "Offer field \"priceExclVat\" must be a number"},
        {"aFull", 2.5, "Offer field \"aFull\" must be a whole number"},
        {"quantity", 4.0, nullptr},
        {"visibleToUserIds", cloud::ArrayValue{"a", stamp, "b"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        cloud::MapValue document = fullOffer().toFirestore();
        document[QString::fromLatin1(c.key)] = c.value;
        if (c.failure)
            EXPECT_EQ(failureOf([&] { Offer::fromFirestore("doc-1", document); }), QLatin1String(c.failure));
        else
            EXPECT_NO_THROW(Offer::fromFirestore("doc-1", document));
    }
    // The loop only shows that the last two cases do not throw. Here their values are read: 4.0
    // becomes the count 4, and the timestamp drops out of the list while the texts keep their
    // order.
    cloud::MapValue document = fullOffer().toFirestore();
    document["quantity"] = 4.0;
    document["visibleToUserIds"] = cloud::ArrayValue{"a", stamp, "b"};
    const Offer read = Offer::fromFirestore("doc-1", document);
    EXPECT_EQ(read.quantity, 4);
    EXPECT_EQ(read.visibleToUserIds, QStringList({"a", "b"}));
}

TEST(OfferJsonTest, DocumentIdAndDateDecideTheRemoteRead)
{
    // One document is changed step by step through the whole test, so each read also sees the
    // earlier changes.
    cloud::MapValue document = fullOffer().toFirestore();
    document["id"] = QStringLiteral("stale-id");
    EXPECT_EQ(Offer::fromFirestore("doc-7", document).id, "doc-7");

    // A timestamp reads as the local time of the same instant, microseconds and all dropped below
    // the millisecond.
    document["date"] = cloud::Timestamp::fromMicrosecondsSinceEpoch(1'704'067'200'123'456);
    const Offer fromStamp = Offer::fromFirestore("doc-7", document);
    // 123,456 microseconds past the second become 123 milliseconds.
    EXPECT_EQ(fromStamp.date.toMSecsSinceEpoch(), 1'704'067'200'123);
    EXPECT_EQ(fromStamp.date.timeSpec(), Qt::LocalTime);
    // The text formatter works on the timestamp itself and keeps all six digits, which the
    // QDateTime above cannot.
    EXPECT_TRUE(OfferDateText::formatLocal(cloud::Timestamp::fromMicrosecondsSinceEpoch(1'704'067'200'123'456))
                    .endsWith(".123456"));

    document["date"] = QStringLiteral("2024-01-01T00:00:00.000Z");
    // A document may also hold the date as text. It is then read as the instant it names, with Z
    // meaning UTC.
    EXPECT_EQ(Offer::fromFirestore("doc-7", document).date, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));

    // A timestamp where the record keeps text reads as absent, not as a date.
    document["archiveEmailSentAt"] = cloud::Timestamp::fromMillisecondsSinceEpoch(5);
    EXPECT_FALSE(Offer::fromFirestore("doc-7", document).archiveEmailSentAt.has_value());

    // A date that is neither a timestamp nor text is refused, and the message shows the value. A
    // missing date takes the same path and is reported as null, so the date has no default.
    document["date"] = qint64(5);
    EXPECT_EQ(failureOf([&] { Offer::fromFirestore("doc-7", document); }), "Unsupported offer date value: 5");
    document.erase("date");
    EXPECT_EQ(failureOf([&] { Offer::fromFirestore("doc-7", document); }), "Unsupported offer date value: null");
}

TEST(OfferJsonTest, DateTextKeepsMillisecondsAndMarksOnlyUtc)
{
    EXPECT_EQ(OfferDateText::format(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime)), "2024-01-02T03:04:05.000");
    // Milliseconds are padded to three digits, so 60 is written as .060 and not as .60, which
    // would read as 600.
    EXPECT_EQ(OfferDateText::format(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 60), Qt::UTC)), "2024-01-02T03:04:05.060Z");
    // Another offset is written as the same instant in UTC.
    EXPECT_EQ(OfferDateText::format(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 3600)),
              "2024-01-02T02:04:05.000Z");
    // The digits after the point are a fraction of a second, so .06 is 60 milliseconds and not 6.
    EXPECT_EQ(OfferDateText::parse("2024-01-02T03:04:05.06Z"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 60), Qt::UTC));
}
