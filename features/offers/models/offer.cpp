/*
 * Converts an offer between its in-memory form, a JSON object and a Firestore map, makes changed
 * copies of it, and derives its tank size. The Firestore pair is built on the JSON pair, so the
 * field rules live in toJson and fromJson; the offer date alone changes form, a timestamp in
 * Firestore and text in JSON. Apart from the thickness snapshot, fields are read through
 * OfferMapReader, which throws a FormatException on a wrong type except in lists and optional
 * dates. hasModuleConfiguration separates modular offers, sized from module counts and the current
 * app settings, from legacy ones that carry metres.
 */
#include "features/offers/models/offer.h"
#include "features/features_namespace.h"

#include "cloud/firestore/document_snapshot.h"
#include "core/stores/app_settings.h"
#include "core/utils/firestore_json.h"
#include "core/utils/format_exception.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/models/offer_date_text.h"

#include <QJsonArray>
#include <QVariant>

namespace features::offers {

namespace {

// The key texts are shared by toJson and fromJson. Changing one cuts the field off from records
// already stored: a required field then fails the read, an optional one silently takes its
// default.
const QString kId = QStringLiteral("id");
const QString kOfferNumber = QStringLiteral("offerNumber");
const QString kCustomerTitle = QStringLiteral("customerTitle");
const QString kCity = QStringLiteral("city");
const QString kContactName = QStringLiteral("contactName");
const QString kContactPhone = QStringLiteral("contactPhone");
const QString kCurrency = QStringLiteral("currency");
const QString kIsVatFree = QStringLiteral("isVatFree");
const QString kPriceExclVat = QStringLiteral("priceExclVat");
const QString kPriceInclVat = QStringLiteral("priceInclVat");
const QString kDate = QStringLiteral("date");
const QString kAFull = QStringLiteral("aFull");
const QString kAHalf = QStringLiteral("aHalf");
const QString kBFull = QStringLiteral("bFull");
const QString kBHalf = QStringLiteral("bHalf");
const QString kHFull = QStringLiteral("hFull");
const QString kHHalf = QStringLiteral("hHalf");
const QString kIsStainless = QStringLiteral("isStainless");
const QString kIsOfficial = QStringLiteral("isOfficial");
const QString kLength = QStringLiteral("length");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");
const QString kVolume = QStringLiteral("volume");
const QString kMaterial = QStringLiteral("material");
const QString kThicknessSnapshot = QStringLiteral("thicknessSnapshot");
const QString kCreatedByUserId = QStringLiteral("createdByUserId");
const QString kQuantity = QStringLiteral("quantity");
const QString kIsShippingExcluded = QStringLiteral("isShippingExcluded");
const QString kIsAssemblyExcluded = QStringLiteral("isAssemblyExcluded");
const QString kSpecialNotes = QStringLiteral("specialNotes");
const QString kPaymentType = QStringLiteral("paymentType");
const QString kPaymentTypeAdjustmentPercent = QStringLiteral("paymentTypeAdjustmentPercent");
const QString kExchangeRate = QStringLiteral("exchangeRate");
const QString kDiscountPercent = QStringLiteral("discountPercent");
const QString kDiscountAmountInclVat = QStringLiteral("discountAmountInclVat");
const QString kAdditionalMarginPercent = QStringLiteral("additionalMarginPercent");
const QString kAdditionalAmountInclVat = QStringLiteral("additionalAmountInclVat");
const QString kIsRevision = QStringLiteral("isRevision");
const QString kRevisionNumber = QStringLiteral("revisionNumber");
const QString kRootOfferId = QStringLiteral("rootOfferId");
const QString kParentOfferId = QStringLiteral("parentOfferId");
const QString kLinkedOrderId = QStringLiteral("linkedOrderId");
const QString kRevisionOperationalCostInclVat = QStringLiteral("revisionOperationalCostInclVat");
const QString kRevisionOperationalCostBearer = QStringLiteral("revisionOperationalCostBearer");
const QString kVisibleToUserIds = QStringLiteral("visibleToUserIds");
const QString kLastEditedAt = QStringLiteral("lastEditedAt");
const QString kLastEditedByUserId = QStringLiteral("lastEditedByUserId");
const QString kLastEditReason = QStringLiteral("lastEditReason");
const QString kArchiveEmailSentAt = QStringLiteral("archiveEmailSentAt");

// QJsonValue reports integers and fractions alike as double, so isDouble alone can't tell them
// apart. The variant type can: a value held as an integer converts to LongLong, while 2.5 converts
// to a double and is refused.
bool isWholeNumber(const QJsonValue &value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

// Never returns, which the required readers below rely on when they dereference an optional right
// after their check.
[[noreturn]] void failType(const QString &key, const char *expected)
{
    throw core::FormatException(QStringLiteral("Offer field \"%1\" must be %2").arg(key, QLatin1String(expected)));
}

// Reads the stored map strictly: a key that is there must hold its type, so a damaged record
// fails as a whole instead of turning into an offer with made-up values. A null reads as missing.
class OfferMapReader {
public:
    // Keeps a reference rather than a copy, so the JSON object must outlive the reader. fromJson
    // meets this by using the reader only within its own call.
    explicit OfferMapReader(const QJsonObject &json)
        : json_(json)
    {
    }

    bool has(const QString &key) const
    {
        // A key that isn't in the object yields an undefined value, which is distinct from a
        // stored null; both count as missing.
        const QJsonValue value = json_.value(key);
        return !value.isUndefined() && !value.isNull();
    }

    std::optional<QString> optionalText(const QString &key) const
    {
        if (!has(key))
            return std::nullopt;
        const QJsonValue value = json_.value(key);
        if (!value.isString())
            failType(key, "text");
        return value.toString();
    }
    QString requiredText(const QString &key) const
    {
        // Once this check has passed, optionalText either returns a text or throws for a wrong
        // type, so the dereference below can't meet an empty optional. The other required readers
        // work the same way.
        if (!has(key))
            failType(key, "text");
        return *optionalText(key);
    }
    // The fallback covers a missing or null key only; a value of the wrong type still throws. The
    // same holds for flag, number and whole.
    QString text(const QString &key, const QString &fallback) const { return optionalText(key).value_or(fallback); }

    std::optional<bool> optionalFlag(const QString &key) const
    {
        if (!has(key))
            return std::nullopt;
        const QJsonValue value = json_.value(key);
        if (!value.isBool())
            failType(key, "true or false");
        return value.toBool();
    }
    bool requiredFlag(const QString &key) const
    {
        if (!has(key))
            failType(key, "true or false");
        return *optionalFlag(key);
    }
    bool flag(const QString &key, bool fallback) const { return optionalFlag(key).value_or(fallback); }

    std::optional<double> optionalNumber(const QString &key) const
    {
        if (!has(key))
            return std::nullopt;
        const QJsonValue value = json_.value(key);
        // Accepts integers as well as fractions, so a price stored as 1200 reads just like 1200.5.
        if (!value.isDouble())
            failType(key, "a number");
        return value.toDouble();
    }
    double requiredNumber(const QString &key) const
    {
        if (!has(key))
            failType(key, "a number");
        return *optionalNumber(key);
    }
    double number(const QString &key, double fallback) const { return optionalNumber(key).value_or(fallback); }

    std::optional<qint64> optionalWhole(const QString &key) const
    {
        if (!has(key))
            return std::nullopt;
        const QJsonValue value = json_.value(key);
        // A fraction is rejected instead of rounded: a module count of 2.5 fails the record, it
        // doesn't become 2 or 3.
        if (!isWholeNumber(value))
            failType(key, "a whole number");
        return value.toInteger();
    }
    qint64 requiredWhole(const QString &key) const
    {
        if (!has(key))
            failType(key, "a whole number");
        return *optionalWhole(key);
    }
    qint64 whole(const QString &key, qint64 fallback) const { return optionalWhole(key).value_or(fallback); }

    QStringList textList(const QString &key) const
    {
        QStringList ids;
        const QJsonValue value = json_.value(key);
        // Unlike the scalar readers, this one doesn't throw. Anything but an array gives an empty
        // list, and entries that aren't text are skipped, so ["a", 5, "b"] reads as "a" and "b".
        if (!value.isArray())
            return ids;
        const QJsonArray items = value.toArray();
        for (const QJsonValue &item : items) {
            if (item.isString())
                ids.append(item.toString());
        }
        return ids;
    }

    // Optional dates never fail the record: anything but a parsable ISO 8601 text is absent.
    std::optional<QDateTime> optionalDate(const QString &key) const
    {
        const QJsonValue value = json_.value(key);
        if (!value.isString() || value.toString().isEmpty())
            return std::nullopt;
        return OfferDateText::tryParse(value.toString());
    }

    // A missing, null or non-text date throws in requiredText before any parsing is tried.
    QDateTime requiredDate(const QString &key) const { return OfferDateText::parse(requiredText(key)); }

private:
    // Not owned; see the constructor for the lifetime it needs.
    const QJsonObject &json_;
};

// The text a value shows in the "unsupported date" message.
QString describe(const cloud::Value &value)
{
    switch (value.type()) {
    case cloud::Value::Type::Null:
        return QStringLiteral("null");
    case cloud::Value::Type::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case cloud::Value::Type::Integer:
        return QString::number(value.toInteger());
    case cloud::Value::Type::Double:
        return QString::number(value.toDouble());
    // Types without a case of their own, such as lists and maps, fall back to the value's debug
    // text.
    default:
        return value.toDebugString();
    }
}

// Adds the full and half modules along one axis, turning millimetres into centimetres. With sizes
// of 1000 mm and 500 mm, 2 full and 1 half give 200 + 50 = 250 cm, which the callers divide by 100
// to get 2.5 m.
double centimetres(qint64 full, double fullSizeMm, qint64 half, double halfSizeMm)
{
    return double(full) * fullSizeMm / 10.0 + double(half) * halfSizeMm / 10.0;
}

} // namespace

// ---- copies -----------------------------------------------------------------------------------

Offer Offer::withArchiveEmailSentAt(QDateTime at) const
{
    // Like the other copy methods, this leaves the offer it is called on unchanged; the caller has
    // to keep and store the returned copy for the change to last.
    Offer copy = *this;
    copy.archiveEmailSentAt = std::move(at);
    return copy;
}

Offer Offer::withVisibleToUserIds(QStringList ids) const
{
    Offer copy = *this;
    // Replaces the whole list and doesn't merge, so the caller must pass the ids that are to stay
    // as well as the new ones.
    copy.visibleToUserIds = std::move(ids);
    return copy;
}

Offer Offer::withContactDetails(QString newContactName, QString newContactPhone) const
{
    Offer copy = *this;
    copy.contactName = std::move(newContactName);
    copy.contactPhone = std::move(newContactPhone);
    return copy;
}

Offer Offer::withRenumberedOfferNumber(QString number) const
{
    Offer copy = *this;
    // Changes the displayed number only; the id, and with it the link to the stored document,
    // stays the same.
    copy.offerNumber = std::move(number);
    return copy;
}

// Applies a pricing edit to a copy. Most fields are overwritten outright, so the update must carry
// their full new values, not just the changed ones; the exchange rate and the edit reason have
// their own rules below. Identity, customer, tank and revision links are carried over as they are.
Offer Offer::withUpdatedPricing(const PricingUpdate &update) const
{
    Offer copy = *this;
    copy.currency = update.currency;
    copy.priceExclVat = update.priceExclVat;
    copy.priceInclVat = update.priceInclVat;
    copy.isShippingExcluded = update.isShippingExcluded;
    copy.isAssemblyExcluded = update.isAssemblyExcluded;
    copy.paymentType = update.paymentType;
    copy.paymentTypeAdjustmentPercent = update.paymentTypeAdjustmentPercent;
    copy.discountPercent = update.discountPercent;
    copy.discountAmountInclVat = update.discountAmountInclVat;
    copy.additionalMarginPercent = update.additionalMarginPercent;
    copy.additionalAmountInclVat = update.additionalAmountInclVat;
    copy.revisionOperationalCostInclVat = update.revisionOperationalCostInclVat;
    copy.lastEditedAt = update.lastEditedAt;
    copy.lastEditedByUserId = update.lastEditedByUserId;
    // There are three outcomes: the clear flag removes the rate and wins even if a new rate is
    // given, a given rate replaces the old one, and with neither the old rate stays. The flag is
    // needed because an empty optional already means "keep".
    if (update.clearExchangeRate)
        copy.exchangeRate.reset();
    else if (update.exchangeRate)
        copy.exchangeRate = update.exchangeRate;
    // An update without a reason keeps the reason of an earlier edit.
    if (update.lastEditReason)
        copy.lastEditReason = update.lastEditReason;
    return copy;
}

// ---- stored forms -----------------------------------------------------------------------------

QJsonObject Offer::toJson() const
{
    // Fields at their default are mostly left out below. Each omission has to match the fallback
    // in fromJson, or the offer would read back changed.
    QJsonObject json;
    json.insert(kId, id);
    json.insert(kOfferNumber, offerNumber);
    json.insert(kCustomerTitle, customerTitle);
    json.insert(kCity, city);
    json.insert(kContactName, contactName);
    json.insert(kContactPhone, contactPhone);
    json.insert(kCurrency, currency);
    json.insert(kIsVatFree, isVatFree);
    json.insert(kPriceExclVat, priceExclVat);
    json.insert(kPriceInclVat, priceInclVat);
    json.insert(kDate, OfferDateText::format(date));
    // The presence of "aFull" is what fromJson uses to recognise a modular record, so the counts
    // are written even when they are zero.
    if (hasModuleConfiguration) {
        json.insert(kAFull, aFull);
        json.insert(kAHalf, aHalf);
        json.insert(kBFull, bFull);
        json.insert(kBHalf, bHalf);
        json.insert(kHFull, hFull);
        json.insert(kHHalf, hHalf);
        json.insert(kIsStainless, isStainless);
        json.insert(kIsOfficial, isOfficial);
    } else {
        // A legacy record has no module counts: writing zero counts would make it read back as
        // a modular tank of no size. It keeps its stored size in metres instead.
        if (length)
            json.insert(kLength, *length);
        if (width)
            json.insert(kWidth, *width);
        if (height)
            json.insert(kHeight, *height);
    }
    json.insert(kVolume, volume);
    json.insert(kMaterial, material);
    if (thicknessSnapshot)
        json.insert(kThicknessSnapshot, thicknessSnapshot->toJson());
    if (createdByUserId)
        json.insert(kCreatedByUserId, *createdByUserId);
    json.insert(kQuantity, quantity);
    json.insert(kIsShippingExcluded, isShippingExcluded);
    json.insert(kIsAssemblyExcluded, isAssemblyExcluded);
    // Left out when empty, which fromJson turns back into an empty text.
    if (!specialNotes.isEmpty())
        json.insert(kSpecialNotes, specialNotes);
    json.insert(kPaymentType, paymentType);
    // Tests for non-zero where the amounts below test for above zero, so a negative adjustment
    // such as -5 is stored too.
    if (paymentTypeAdjustmentPercent != 0)
        json.insert(kPaymentTypeAdjustmentPercent, paymentTypeAdjustmentPercent);
    if (exchangeRate)
        json.insert(kExchangeRate, *exchangeRate);
    if (discountPercent > 0)
        json.insert(kDiscountPercent, discountPercent);
    if (discountAmountInclVat > 0)
        json.insert(kDiscountAmountInclVat, discountAmountInclVat);
    if (additionalMarginPercent > 0)
        json.insert(kAdditionalMarginPercent, additionalMarginPercent);
    if (additionalAmountInclVat > 0)
        json.insert(kAdditionalAmountInclVat, additionalAmountInclVat);
    if (isRevision)
        json.insert(kIsRevision, true);
    // Revision 1 is the fallback on reading, so only 2 and up need a key.
    if (revisionNumber > 1)
        json.insert(kRevisionNumber, revisionNumber);
    if (rootOfferId)
        json.insert(kRootOfferId, *rootOfferId);
    if (parentOfferId)
        json.insert(kParentOfferId, *parentOfferId);
    if (linkedOrderId)
        json.insert(kLinkedOrderId, *linkedOrderId);
    if (revisionOperationalCostInclVat > 0)
        json.insert(kRevisionOperationalCostInclVat, revisionOperationalCostInclVat);
    if (revisionOperationalCostBearer)
        json.insert(kRevisionOperationalCostBearer, *revisionOperationalCostBearer);
    if (!visibleToUserIds.isEmpty())
        json.insert(kVisibleToUserIds, QJsonArray::fromStringList(visibleToUserIds));
    if (lastEditedAt)
        json.insert(kLastEditedAt, OfferDateText::format(*lastEditedAt));
    if (lastEditedByUserId)
        json.insert(kLastEditedByUserId, *lastEditedByUserId);
    // An empty reason is stored like no reason, so it reads back as absent, not as an empty text.
    if (lastEditReason && !lastEditReason->isEmpty())
        json.insert(kLastEditReason, *lastEditReason);
    if (archiveEmailSentAt)
        json.insert(kArchiveEmailSentAt, OfferDateText::format(*archiveEmailSentAt));
    return json;
}

cloud::MapValue Offer::toFirestore() const
{
    const QJsonObject json = toJson();
    cloud::MapValue document;
    // Converts each JSON entry to its Firestore value; the edit and archive dates stay ISO texts,
    // which is the form optionalDate expects.
    for (auto it = json.begin(); it != json.end(); ++it)
        document.emplace(it.key(), core::FirestoreJson::toValue(it.value()));
    // Must come after the loop, since it replaces the text date that toJson put under the same
    // key.
    document[kDate] = cloud::Timestamp::fromDateTime(date);
    return document;
}

Offer Offer::fromJson(const QJsonObject &json)
{
    // Reading stops at the first field that fails, and the exception leaves no partly filled offer
    // behind.
    const OfferMapReader read(json);
    Offer offer;

    // Any "aFull" at all marks a modular record, whatever it holds; its type is checked below.
    const bool modular = json.contains(kAFull);

    offer.id = read.requiredText(kId);
    // Needs the id read just above, because a record without a number shows its id instead.
    offer.offerNumber = read.text(kOfferNumber, offer.id);

    offer.isRevision = read.flag(kIsRevision, false);
    // The fallbacks of this and the later optional fields mirror what toJson leaves out: revision
    // 1, quantity 1, zero amounts, false flags.
    offer.revisionNumber = read.whole(kRevisionNumber, 1);
    offer.rootOfferId = read.optionalText(kRootOfferId);
    offer.parentOfferId = read.optionalText(kParentOfferId);
    offer.linkedOrderId = read.optionalText(kLinkedOrderId);

    offer.customerTitle = read.requiredText(kCustomerTitle);
    offer.city = read.requiredText(kCity);
    offer.contactName = read.requiredText(kContactName);
    offer.contactPhone = read.requiredText(kContactPhone);
    offer.currency = read.requiredText(kCurrency);
    offer.material = read.requiredText(kMaterial);
    offer.isVatFree = read.requiredFlag(kIsVatFree);
    offer.priceExclVat = read.requiredNumber(kPriceExclVat);
    offer.priceInclVat = read.requiredNumber(kPriceInclVat);
    offer.volume = read.requiredNumber(kVolume);
    offer.date = read.requiredDate(kDate);

    if (modular) {
        // An "aFull" of null still gets here, as contains() sees the key, and requiredWhole then
        // rejects it. Full counts are required on all three axes, while missing half counts read
        // as 0.
        offer.aFull = read.requiredWhole(kAFull);
        offer.bFull = read.requiredWhole(kBFull);
        offer.hFull = read.requiredWhole(kHFull);
        offer.aHalf = read.whole(kAHalf, 0);
        offer.bHalf = read.whole(kBHalf, 0);
        offer.hHalf = read.whole(kHHalf, 0);
        offer.isStainless = read.flag(kIsStainless, false);
        offer.isOfficial = read.flag(kIsOfficial, false);
        offer.hasModuleConfiguration = true;
    } else {
        // Legacy records predate the module keys; a stray "isStainless" there is not trusted.
        offer.hasModuleConfiguration = false;
        // Each size may be missing on its own; the metre getters then return 0 for it and
        // formatTankSizeM gives no text.
        offer.length = read.optionalNumber(kLength);
        offer.width = read.optionalNumber(kWidth);
        offer.height = read.optionalNumber(kHeight);
    }

    // Bypasses the reader and gets the raw value, undefined if the key is missing, so the type
    // checks above don't apply to it.
    offer.thicknessSnapshot = calculator::ResolvedThicknessSnapshot::tryParse(json.value(kThicknessSnapshot));
    offer.createdByUserId = read.optionalText(kCreatedByUserId);
    offer.quantity = read.whole(kQuantity, 1);
    offer.isShippingExcluded = read.flag(kIsShippingExcluded, false);
    offer.isAssemblyExcluded = read.flag(kIsAssemblyExcluded, false);
    offer.specialNotes = read.text(kSpecialNotes, QString());
    offer.paymentType = read.text(kPaymentType, QString::fromUtf8(kDefaultPaymentType));
    offer.paymentTypeAdjustmentPercent = read.number(kPaymentTypeAdjustmentPercent, 0);
    offer.discountPercent = read.number(kDiscountPercent, 0);
    offer.discountAmountInclVat = read.number(kDiscountAmountInclVat, 0);
    offer.additionalMarginPercent = read.number(kAdditionalMarginPercent, 0);
    offer.additionalAmountInclVat = read.number(kAdditionalAmountInclVat, 0);
    offer.revisionOperationalCostInclVat = read.number(kRevisionOperationalCostInclVat, 0);
    offer.exchangeRate = read.optionalNumber(kExchangeRate);
    offer.revisionOperationalCostBearer = read.optionalText(kRevisionOperationalCostBearer);
    offer.lastEditedByUserId = read.optionalText(kLastEditedByUserId);
    offer.lastEditReason = read.optionalText(kLastEditReason);
    offer.visibleToUserIds = read.textList(kVisibleToUserIds);
    offer.lastEditedAt = read.optionalDate(kLastEditedAt);
    offer.archiveEmailSentAt = read.optionalDate(kArchiveEmailSentAt);
    return offer;
}

// Turns the Firestore map into the JSON form and lets fromJson do the checking, so both sources
// follow the same field rules. The date is handled apart because it may be stored as a timestamp
// or as text.
Offer Offer::fromFirestore(const QString &documentId, const cloud::MapValue &data)
{
    QJsonObject json;
    for (const auto &[key, value] : data) {
        if (key == kDate)
            continue;
        // A timestamp anywhere but "date" is not a form this record writes; it reaches the reader
        // as a value no field accepts, so a required or typed field fails and an optional date
        // reads as absent, as a timestamp should there.
        json.insert(key, value.isTimestamp() ? QJsonValue(QJsonObject()) : core::FirestoreJson::toJson(value));
    }
    // Inserted after the loop so that the document's own id replaces any "id" stored among the
    // fields.
    json.insert(kId, documentId);

    const auto date = data.find(kDate);
    // A timestamp is turned into local-time text for fromJson to parse again, while a text date is
    // passed on unchanged. Anything else, a missing date included, throws here, before the other
    // fields are checked.
    if (date != data.end() && date->second.isTimestamp())
        json.insert(kDate, OfferDateText::formatLocal(date->second.toTimestamp()));
    else if (date != data.end() && date->second.isString())
        json.insert(kDate, date->second.toString());
    else
        throw core::FormatException(QStringLiteral("Unsupported offer date value: ")
                                    + describe(date != data.end() ? date->second : cloud::Value()));
    return fromJson(json);
}

Offer Offer::fromDocument(const cloud::DocumentSnapshot &doc)
{
    return fromFirestore(doc.id(), doc.data());
}

// ---- tank -------------------------------------------------------------------------------------

double Offer::lengthM() const
{
    // Legacy offers answer with their stored metres, or 0 when none was stored.
    if (!hasModuleConfiguration)
        return length.value_or(0.0);
    // Module sizes come from the app settings at the time of the call, so the same modular offer
    // gives a different length once those settings change. Width and height behave alike.
    const auto &settings = core::AppSettings::instance();
    return centimetres(aFull, settings.fullModuleWidth(), aHalf, settings.halfModuleWidth()) / 100.0;
}

double Offer::widthM() const
{
    if (!hasModuleConfiguration)
        return width.value_or(0.0);
    const auto &settings = core::AppSettings::instance();
    return centimetres(bFull, settings.fullModuleWidth(), bHalf, settings.halfModuleWidth()) / 100.0;
}

double Offer::heightM() const
{
    if (!hasModuleConfiguration)
        return height.value_or(0.0);
    // The height's half module is a half-width panel laid on its side.
    const auto &settings = core::AppSettings::instance();
    // A full module counts with its length here, whereas lengthM and widthM count it with its
    // width.
    return centimetres(hFull, settings.fullModuleLength(), hHalf, settings.halfModuleWidth()) / 100.0;
}

// Hands the module counts and the two tank flags to the calculator. fromJson fills these only for
// a modular record, so check hasModuleConfiguration before relying on the result.
calculator::TankParametersModel Offer::toTankParameters() const
{
    calculator::TankParametersModel tank;
    // The stored 64-bit counts are narrowed to int here and in the lines below, so they have to
    // fit its range.
    tank.aFull = int(aFull);
    tank.bFull = int(bFull);
    tank.hFull = int(hFull);
    tank.aHalf = int(aHalf);
    tank.bHalf = int(bHalf);
    tank.hHalf = int(hHalf);
    tank.isOfficial = isOfficial;
    tank.isStainless = isStainless;
    return tank;
}

QString Offer::formatModuleConfiguration(const QString &languageCode) const
{
    // Shows module counts, not metres, in the order length, width, height; formatTankSizeM gives
    // the metres in the same order.
    return formatAxisModules(aFull, aHalf, languageCode) + QStringLiteral(" × ")
        + formatAxisModules(bFull, bHalf, languageCode) + QStringLiteral(" × ")
        + formatAxisModules(hFull, hHalf, languageCode);
}

QString Offer::formatAxisModules(qint64 full, qint64 half, const QString &languageCode)
{
    // With 2 full modules and 1 half the axis reads 2.5 in the language's number format; without a
    // half it reads 2.
    const double modules = double(full) + (half >= 1 ? 0.5 : 0.0);
    return core::LocaleNumberHelper::format(languageCode, modules);
}

std::optional<QString> Offer::formatTankSizeM(const QString &languageCode) const
{
    const double l = lengthM();
    const double w = widthM();
    const double h = heightM();
    // Written as a negated "greater than" so that a NaN is refused along with zero and negative
    // sizes. One unusable side is enough to give no text, since a size with a zero in it would
    // mislead.
    if (!(l > 0) || !(w > 0) || !(h > 0))
        return std::nullopt;
    return core::LocaleNumberHelper::format(languageCode, l, 2) + QStringLiteral(" × ")
        + core::LocaleNumberHelper::format(languageCode, w, 2) + QStringLiteral(" × ")
        + core::LocaleNumberHelper::format(languageCode, h, 2) + QStringLiteral(" m");
}

} // namespace features::offers
