/*
 * Turns an offer into its two stored forms, a local JSON map and a cloud document, and reads both
 * back. Reading runs through one template, readOffer: JsonSource or DocumentSource hands out
 * fields, OfferFieldReader checks their types, and a bad required value throws a FormatException.
 * Writing starts in toJson, and toFirestore builds on its result, changing only the types that
 * differ in a document. What toJson leaves out, the reader must fill with the matching fallback,
 * so the two change together. The rest makes changed copies of an offer and works out tank sizes
 * from module counts and the current firm settings.
 */
#include "features/offers/domain/offer.h"
#include "features/features_namespace.h"

#include "cloud/documents/document_snapshot.h"
#include "core/models/firm_settings_source.h"
#include "core/utils/firestore_json.h"
#include "core/utils/format_exception.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/domain/offer_date_text.h"

#include <QCborValue>
#include <QJsonArray>

#include <utility>

namespace features::offers {

namespace {

// Reader and writer share these names. A changed spelling would cut the code off from records
// already stored: a required key would then throw, while an optional one would quietly take its
// fallback.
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
const QString kHasActiveOrder = QStringLiteral("hasActiveOrder");

// A whole number as the local map keeps it: JSON holds a whole real within the exactly
// representable range as an integer, and only those count.
bool isWholeNumber(const QJsonValue &value)
{
    // isDouble() holds for every JSON number, so the detour through CBOR makes the distinction: 3
    // and 3.0 pass, 3.5 does not.
    return value.isDouble() && QCborValue::fromJsonValue(value).isInteger();
}

// Never returns, so a caller may go on to use a value it has just checked without a further
// branch. A number under "city" gives: Offer field "city" must be text.
[[noreturn]] void failType(const QString &key, const char *expected)
{
    throw core::FormatException(QStringLiteral("Offer field \"%1\" must be %2").arg(key, QLatin1String(expected)));
}

// One value of the local map. Typed reads give nothing for a value of another type.
class JsonField {
public:
    explicit JsonField(QJsonValue value)
        : value_(std::move(value))
    {
    }

    // A missing key comes out of QJsonObject::value() as undefined, a stored null as null. Both
    // count as absent, so a null takes the same fallback as a key that was never written.
    bool isAbsent() const { return value_.isUndefined() || value_.isNull(); }
    std::optional<QString> text() const { return value_.isString() ? std::optional(value_.toString()) : std::nullopt; }
    std::optional<bool> flag() const { return value_.isBool() ? std::optional(value_.toBool()) : std::nullopt; }
    // JSON has one number type, so a whole 5 is accepted here as well and comes back as 5.0.
    std::optional<double> number() const { return value_.isDouble() ? std::optional(value_.toDouble()) : std::nullopt; }
    std::optional<qint64> whole() const
    {
        // The check has to come before toInteger(), which answers 0 for a number such as 2.5. That
        // 0 would pass for a real count, whereas the empty result makes the reader throw.
        return isWholeNumber(value_) ? std::optional(value_.toInteger()) : std::nullopt;
    }
    // The map holds dates only as text.
    std::optional<QDateTime> instant() const { return std::nullopt; }
    // Entries that are not text are skipped and a value that is no array gives an empty list, so
    // this read has no way to report a wrong type.
    QStringList texts() const
    {
        QStringList items;
        if (!value_.isArray())
            return items;
        const QJsonArray array = value_.toArray();
        for (const QJsonValue &item : array) {
            if (item.isString())
                items.append(item.toString());
        }
        return items;
    }
    std::optional<calculator::ResolvedThicknessSnapshot> thicknessSnapshot() const
    {
        return calculator::ResolvedThicknessSnapshot::tryParse(value_);
    }

private:
    QJsonValue value_;
};

// Only refers to the caller's object, which must outlive it. The fields it hands out hold their
// own QJsonValue.
struct JsonSource {
    const QJsonObject &json;

    JsonField field(const QString &key) const { return JsonField(json.value(key)); }
    // True for a key holding null as well, which is what lets readOffer tell a null "aFull" from a
    // missing one.
    bool contains(const QString &key) const { return json.contains(key); }
};

// One field of a document, read in place. A timestamp is a date only where the record keeps its
// date; anywhere else no typed read accepts it.
class DocumentField {
public:
    // A null pointer stands for a missing key. Otherwise the pointer leads into the caller's map,
    // so the field is valid only while that map lives and keeps the entry.
    explicit DocumentField(const cloud::Value *value)
        : value_(value)
    {
    }

    // The pointer test comes first, since a missing key has no value to ask.
    bool isAbsent() const { return !value_ || value_->isNull(); }
    std::optional<QString> text() const
    {
        return value_ && value_->isString() ? std::optional(value_->toString()) : std::nullopt;
    }
    std::optional<bool> flag() const
    {
        return value_ && value_->isBoolean() ? std::optional(value_->toBool()) : std::nullopt;
    }
    std::optional<double> number() const
    {
        return value_ && value_->isNumber() ? std::optional(value_->toDouble()) : std::nullopt;
    }
    // A real counts where the local map would keep it as a whole number, so that both forms of a
    // record accept the same counts.
    std::optional<qint64> whole() const
    {
        if (!value_)
            return std::nullopt;
        // An integer is returned directly. Going through a double would round counts beyond 2^53.
        if (value_->isInteger())
            return value_->toInteger();
        if (!value_->isDouble())
            return std::nullopt;
        // Uses the same test as the local map: a stored 4.0 gives 4, while 4.5 gives nothing and
        // so fails the record.
        const QJsonValue asJson(value_->toDouble());
        return isWholeNumber(asJson) ? std::optional(asJson.toInteger()) : std::nullopt;
    }
    // The local date-time of a timestamp's instant, to the millisecond.
    std::optional<QDateTime> instant() const
    {
        if (!value_ || !value_->isTimestamp())
            return std::nullopt;
        const qint64 micros = value_->toTimestamp().microsecondsSinceEpoch();
        // Integer division cuts towards zero, which would move instants before 1970 forward.
        // Taking one off when there is a negative remainder rounds down on both sides: 1500 µs
        // gives 1 ms, -1500 µs gives -1 - 1 = -2 ms, and -2000 µs stays at -2 ms.
        const qint64 millis = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
        return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    }
    // Follows the same lenient rule as the JSON field: a missing key or another type gives an
    // empty list, and entries that are not text drop out.
    QStringList texts() const
    {
        QStringList items;
        if (!value_ || !value_->isArray())
            return items;
        const cloud::ArrayValue &array = value_->toArray();
        for (const cloud::Value &item : array) {
            if (item.isString())
                items.append(item.toString());
        }
        return items;
    }
    std::optional<calculator::ResolvedThicknessSnapshot> thicknessSnapshot() const
    {
        if (!value_)
            return std::nullopt;
        return calculator::ResolvedThicknessSnapshot::tryParse(*value_);
    }

private:
    const cloud::Value *value_;
};

// Refers to the caller's map without copying it. The map must outlive this source and every field
// taken from it.
struct DocumentSource {
    const cloud::MapValue &data;

    DocumentField field(const QString &key) const
    {
        const auto it = data.find(key);
        // Uses find() because the map is const and a missing key must stay distinguishable; it
        // becomes the null pointer that DocumentField treats as absent.
        return DocumentField(it == data.end() ? nullptr : &it->second);
    }
    bool contains(const QString &key) const { return data.find(key) != data.end(); }
};

// Reads a stored record strictly: a key that is there must hold its type, so a damaged record
// fails as a whole instead of turning into an offer with made-up values. A null reads as missing.
// Each key is looked up once.
template<class Source>
class OfferFieldReader {
public:
    explicit OfferFieldReader(const Source &source)
        : source_(source)
    {
    }

    // The member pointer picks the typed read and thereby the result type, so one pair of helpers
    // serves text, flags, numbers and counts for both sources.
    std::optional<QString> optionalText(const QString &key) const { return typed(key, &Field::text, "text"); }
    QString requiredText(const QString &key) const { return required(key, &Field::text, "text"); }
    // The fallback covers only a missing or null key. A stored empty text is kept as it is, and a
    // value of another type throws. The flag, number and whole versions work the same way.
    QString text(const QString &key, const QString &fallback) const { return optionalText(key).value_or(fallback); }

    std::optional<bool> optionalFlag(const QString &key) const { return typed(key, &Field::flag, "true or false"); }
    bool requiredFlag(const QString &key) const { return required(key, &Field::flag, "true or false"); }
    bool flag(const QString &key, bool fallback) const { return optionalFlag(key).value_or(fallback); }

    std::optional<double> optionalNumber(const QString &key) const { return typed(key, &Field::number, "a number"); }
    double requiredNumber(const QString &key) const { return required(key, &Field::number, "a number"); }
    double number(const QString &key, double fallback) const { return optionalNumber(key).value_or(fallback); }

    std::optional<qint64> optionalWhole(const QString &key) const { return typed(key, &Field::whole, "a whole number"); }
    qint64 requiredWhole(const QString &key) const { return required(key, &Field::whole, "a whole number"); }
    qint64 whole(const QString &key, qint64 fallback) const { return optionalWhole(key).value_or(fallback); }

    // Goes straight to the field and past the type check, so a damaged list reads as empty and
    // does not fail the record.
    QStringList textList(const QString &key) const { return source_.field(key).texts(); }

    // Optional dates never fail the record: anything but a parsable ISO 8601 text is absent.
    std::optional<QDateTime> optionalDate(const QString &key) const
    {
        // Reads the field directly because optionalText would throw on a wrong type. A timestamp
        // is no text, so it also ends up absent here.
        const std::optional<QString> value = source_.field(key).text();
        if (!value || value->isEmpty())
            return std::nullopt;
        return OfferDateText::tryParse(*value);
    }

    QDateTime requiredDate(const QString &key) const
    {
        // The field is fetched once and tried in two ways. A document's timestamp answers at once;
        // text, which is the only form in the local map, goes on to the parser. Anything else
        // throws.
        const Field field = source_.field(key);
        if (std::optional<QDateTime> at = field.instant())
            return *at;
        return OfferDateText::parse(requiredValue(key, field, &Field::text, "text"));
    }

    std::optional<calculator::ResolvedThicknessSnapshot> thicknessSnapshot(const QString &key) const
    {
        // A result without a value is passed on as it is: a snapshot that cannot be read leaves
        // the offer without one and does not fail the record here.
        return source_.field(key).thicknessSnapshot();
    }

private:
    using Field = decltype(std::declval<const Source &>().field(QString()));

    // Has three outcomes, shown for "quantity": a missing key or null gives nothing, 3 gives 3,
    // and the text "3" throws. It takes a field already looked up so that requiredDate can use it
    // after trying the timestamp.
    template<class T>
    static std::optional<T> typedValue(const QString &key, const Field &field, std::optional<T> (Field::*read)() const,
                                       const char *expected)
    {
        // Absence must be ruled out before the read, because the read gives the same empty result
        // for a missing value and for one of the wrong type.
        if (field.isAbsent())
            return std::nullopt;
        std::optional<T> value = (field.*read)();
        if (!value)
            failType(key, expected);
        return value;
    }
    template<class T>
    static T requiredValue(const QString &key, const Field &field, std::optional<T> (Field::*read)() const,
                           const char *expected)
    {
        // A wrong type throws inside this call, so an empty result can only mean missing or null.
        // Both cases end in the same message.
        std::optional<T> value = typedValue(key, field, read, expected);
        if (!value)
            failType(key, expected);
        return *std::move(value);
    }
    template<class T>
    std::optional<T> typed(const QString &key, std::optional<T> (Field::*read)() const, const char *expected) const
    {
        return typedValue(key, source_.field(key), read, expected);
    }
    template<class T>
    T required(const QString &key, std::optional<T> (Field::*read)() const, const char *expected) const
    {
        return requiredValue(key, source_.field(key), read, expected);
    }

    // A reference, not a copy. The sources built in fromJson and fromFirestore are temporaries
    // that last until readOffer returns, which is as long as this reader is needed.
    const Source &source_;
};

// Both stored forms through one reader; a document's id stands in for any stored "id".
template<class Source>
Offer readOffer(const Source &source, const QString *documentId)
{
    // The template argument is deduced from the source, so each stored form gets its own reader
    // without a virtual call.
    const OfferFieldReader read(source);
    Offer offer;

    // Any "aFull" at all marks a modular record, whatever it holds; its type is checked below.
    const bool modular = source.contains(kAFull);

    // With a document id the stored "id" is not read at all, so a missing or mistyped one cannot
    // fail the record. Without it the key is required.
    offer.id = documentId ? *documentId : read.requiredText(kId);
    // Needs offer.id to be set already: a record without a number shows its id in that place.
    offer.offerNumber = read.text(kOfferNumber, offer.id);

    offer.isRevision = read.flag(kIsRevision, false);
    // The fallback of 1 mirrors toJson, which writes the revision number only when it is above 1.
    offer.revisionNumber = read.whole(kRevisionNumber, 1);
    offer.rootOfferId = read.optionalText(kRootOfferId);
    offer.parentOfferId = read.optionalText(kParentOfferId);
    offer.linkedOrderId = read.optionalText(kLinkedOrderId);

    // From here to the date there are no fallbacks: the first key that is missing, null or of
    // another type throws, and no partly filled offer gets out.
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
        // All three full counts are required as soon as "aFull" exists, so an "aFull" of null
        // throws here and is not taken for a legacy record. Half counts may be missing and then
        // count as 0.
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
        // Any of the three sizes may be missing. The offer still loads, and the size methods then
        // answer 0 for that side.
        offer.length = read.optionalNumber(kLength);
        offer.width = read.optionalNumber(kWidth);
        offer.height = read.optionalNumber(kHeight);
    }

    offer.thicknessSnapshot = read.thicknessSnapshot(kThicknessSnapshot);
    offer.createdByUserId = read.optionalText(kCreatedByUserId);
    // Fallbacks from here on must agree with what toJson leaves out. A changed fallback would
    // alter the meaning of records in which the key was omitted.
    offer.quantity = read.whole(kQuantity, 1);
    offer.isShippingExcluded = read.flag(kIsShippingExcluded, false);
    offer.isAssemblyExcluded = read.flag(kIsAssemblyExcluded, false);
    offer.specialNotes = read.text(kSpecialNotes, QString());
    offer.paymentType = read.text(kPaymentType, QString::fromUtf8(Offer::kDefaultPaymentType));
    offer.paymentTypeAdjustmentPercent = read.number(kPaymentTypeAdjustmentPercent, 0);
    offer.discountPercent = read.number(kDiscountPercent, 0);
    offer.discountAmountInclVat = read.number(kDiscountAmountInclVat, 0);
    offer.additionalMarginPercent = read.number(kAdditionalMarginPercent, 0);
    offer.additionalAmountInclVat = read.number(kAdditionalAmountInclVat, 0);
    offer.revisionOperationalCostInclVat = read.number(kRevisionOperationalCostInclVat, 0);
    offer.exchangeRate = read.optionalNumber(kExchangeRate);
    // Kept optional so that a missing value stays distinct from an empty text.
    offer.revisionOperationalCostBearer = read.optionalText(kRevisionOperationalCostBearer);
    offer.lastEditedByUserId = read.optionalText(kLastEditedByUserId);
    offer.lastEditReason = read.optionalText(kLastEditReason);
    offer.visibleToUserIds = read.textList(kVisibleToUserIds);
    // An unreadable edit or archive date costs only that date, while the offer's own date above is
    // required.
    offer.lastEditedAt = read.optionalDate(kLastEditedAt);
    offer.archiveEmailSentAt = read.optionalDate(kArchiveEmailSentAt);
    offer.hasActiveOrder = read.flag(kHasActiveOrder, false);
    return offer;
}

// The text a value shows in the "unsupported date" message.
QString describe(const cloud::Value &value)
{
    // Called only for a value that fromFirestore refuses as a date, so timestamps and texts do not
    // come through here. Lists, maps and other types take the default branch.
    switch (value.type()) {
    case cloud::Value::Type::Null:
        return QStringLiteral("null");
    case cloud::Value::Type::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case cloud::Value::Type::Integer:
        return QString::number(value.toInteger());
    case cloud::Value::Type::Double:
        return QString::number(value.toDouble());
    default:
        return value.toDebugString();
    }
}

// Counts times millimetre sizes, divided by 10 to give centimetres; the callers divide by 100 for
// metres. With sizes of 1000 and 500 mm, 3 full and 1 half give 300 + 50 = 350 cm, or 3.5 m.
double centimetres(qint64 full, double fullSizeMm, qint64 half, double halfSizeMm)
{
    return double(full) * fullSizeMm / 10.0 + double(half) * halfSizeMm / 10.0;
}

} // namespace

// ---- copies -----------------------------------------------------------------------------------

Offer Offer::withArchiveEmailSentAt(QDateTime at) const
{
    // Like the other copy methods, this leaves the original untouched, and the caller has to store
    // the result. The edit time and editor stay as they were; among these methods only
    // withUpdatedPricing sets them.
    Offer copy = *this;
    copy.archiveEmailSentAt = std::move(at);
    return copy;
}

// Replaces the whole list. To add one user, pass the present ids together with the new one.
Offer Offer::withVisibleToUserIds(QStringList ids) const
{
    Offer copy = *this;
    copy.visibleToUserIds = std::move(ids);
    return copy;
}

// Sets both values each time, so a caller changing only the phone must pass the present name too.
Offer Offer::withContactDetails(QString newContactName, QString newContactPhone) const
{
    Offer copy = *this;
    copy.contactName = std::move(newContactName);
    copy.contactPhone = std::move(newContactPhone);
    return copy;
}

// Only the displayed number changes. The id and the root, parent and order links stay, so
// references by id still hold.
Offer Offer::withRenumberedOfferNumber(QString number) const
{
    Offer copy = *this;
    copy.offerNumber = std::move(number);
    return copy;
}

// Most values are overwritten without a check, so the update must carry the full pricing state: a
// discount left at 0 removes the old one. Only the exchange rate and the edit reason can be left
// out to keep what the offer has.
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
    // Clearing wins over a new rate. With a stored rate of 35, an update with neither keeps 35,
    // one with 36 sets 36, and one that clears removes the rate even if it also carries 36.
    if (update.clearExchangeRate)
        copy.exchangeRate.reset();
    else if (update.exchangeRate)
        copy.exchangeRate = update.exchangeRate;
    // An update without a reason keeps the earlier one. An empty text does replace it, and toJson
    // then writes no reason.
    if (update.lastEditReason)
        copy.lastEditReason = update.lastEditReason;
    return copy;
}

// ---- stored forms -----------------------------------------------------------------------------

QJsonObject Offer::toJson() const
{
    // Required keys are always written, while many optional ones are left out when they hold the
    // value the reader would fall back to. This keeps the map small and still reads back the same.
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
    // In this branch the counts are written even when they are 0, since it is the presence of
    // "aFull" that makes the record modular on reading.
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
    if (!specialNotes.isEmpty())
        json.insert(kSpecialNotes, specialNotes);
    json.insert(kPaymentType, paymentType);
    // Compared with 0 and not tested for being positive, so a negative adjustment such as -5 is
    // stored too.
    if (paymentTypeAdjustmentPercent != 0)
        json.insert(kPaymentTypeAdjustmentPercent, paymentTypeAdjustmentPercent);
    if (exchangeRate)
        json.insert(kExchangeRate, *exchangeRate);
    // This and the amounts tested the same way are stored only above 0; without the key the reader
    // gives 0.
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
    // An empty reason is not stored, so it comes back as no reason at all.
    if (lastEditReason && !lastEditReason->isEmpty())
        json.insert(kLastEditReason, *lastEditReason);
    if (archiveEmailSentAt)
        json.insert(kArchiveEmailSentAt, OfferDateText::format(*archiveEmailSentAt));
    // Written back as it was read, so that a whole offer written by a client keeps the back
    // end's mark; only the back end changes it.
    if (hasActiveOrder)
        json.insert(kHasActiveOrder, true);
    return json;
}

cloud::MapValue Offer::toFirestore() const
{
    // Starting from the JSON form keeps one set of rules for which keys are written. The steps
    // below only correct types, so a new real-valued field must also join the list of amounts.
    const QJsonObject json = toJson();
    cloud::MapValue document;
    for (auto it = json.begin(); it != json.end(); ++it)
        document.emplace(it.key(), core::FirestoreJson::toValue(it.value()));
    // Replaces the date text copied from the JSON. The edit and archive dates must stay text,
    // because optionalDate treats a timestamp as absent.
    document[kDate] = cloud::Timestamp::fromDateTime(date);
    // JSON keeps a whole real as an integer; the document keeps amounts and sizes as reals, as
    // every other writer of these documents does.
    for (const QString &key : {kPriceExclVat, kPriceInclVat, kVolume, kLength, kWidth, kHeight,
                               kPaymentTypeAdjustmentPercent, kExchangeRate, kDiscountPercent,
                               kDiscountAmountInclVat, kAdditionalMarginPercent, kAdditionalAmountInclVat,
                               kRevisionOperationalCostInclVat}) {
        // Looks the key up with find() because operator[] would add an entry for each amount
        // toJson left out. A price of 1200 that arrived as an integer becomes the real 1200.0;
        // counts are not in the list and stay integers.
        const auto it = document.find(key);
        if (it != document.end())
            it->second = it->second.toDouble();
    }
    // The thicknesses are nested, out of reach of the loop above. The map is rebuilt from the
    // snapshot's own doubles, so a 5 mm layer stays a real. A field added to the snapshot must be
    // added here too, or the document loses it.
    if (thicknessSnapshot) {
        cloud::ArrayValue layers;
        for (double layer : thicknessSnapshot->layerMm)
            layers.emplace_back(layer);
        document[kThicknessSnapshot] = cloud::MapValue{
            {QStringLiteral("roofMm"), thicknessSnapshot->roofMm},
            {QStringLiteral("baseMm"), thicknessSnapshot->baseMm},
            {QStringLiteral("layerMm"), std::move(layers)},
            {QStringLiteral("tensionMm"), thicknessSnapshot->tensionMm},
            {QStringLiteral("postMm"), thicknessSnapshot->postMm},
        };
    }
    return document;
}

Offer Offer::fromJson(const QJsonObject &json)
{
    // No document id is given, so the map must hold its own "id" or the read throws.
    return readOffer(JsonSource{json}, nullptr);
}

Offer Offer::fromFirestore(const QString &documentId, const cloud::MapValue &data)
{
    // Checked before the rest so that an unusable date is reported with the value found;
    // requiredDate would only say that text was expected. A text passes here and is still parsed
    // later.
    const auto date = data.find(kDate);
    if (date == data.end() || !(date->second.isTimestamp() || date->second.isString()))
        throw core::FormatException(QStringLiteral("Unsupported offer date value: ")
                                    + describe(date != data.end() ? date->second : cloud::Value()));
    return readOffer(DocumentSource{data}, &documentId);
}

Offer Offer::fromDocument(const cloud::DocumentSnapshot &doc)
{
    // The id comes from the snapshot, so a stored "id" has no say here either.
    return fromFirestore(doc.id(), doc.data());
}

// ---- tank -------------------------------------------------------------------------------------

double Offer::lengthM() const
{
    // Legacy sizes are already in metres and are returned without conversion. A missing one gives
    // 0, which formatTankSizeM takes as unknown.
    if (!hasModuleConfiguration)
        return length.value_or(0.0);
    // Module sizes come from the settings at the time of the call and not from the offer, so
    // changed settings also change the size computed for an older offer. Its stored volume and
    // prices do not follow.
    const auto &settings = core::FirmSettingsSource::current();
    return centimetres(aFull, settings.fullModuleWidth(), aHalf, settings.halfModuleWidth()) / 100.0;
}

double Offer::widthM() const
{
    if (!hasModuleConfiguration)
        return width.value_or(0.0);
    const auto &settings = core::FirmSettingsSource::current();
    return centimetres(bFull, settings.fullModuleWidth(), bHalf, settings.halfModuleWidth()) / 100.0;
}

// Full modules stand upright and count with their length, unlike the two ground sides, which use
// the width. With a length of 1500 mm and a half width of 500 mm, 2 full and 1 half give 300 + 50
// = 350 cm, or 3.5 m.
double Offer::heightM() const
{
    if (!hasModuleConfiguration)
        return height.value_or(0.0);
    // The height's half module is a half-width panel laid on its side.
    const auto &settings = core::FirmSettingsSource::current();
    return centimetres(hFull, settings.fullModuleLength(), hHalf, settings.halfModuleWidth()) / 100.0;
}

// Carries only module counts and the two flags; quantity and legacy sizes are left behind. It
// therefore makes sense for offers with a module configuration, and the counts must fit an int.
calculator::TankParametersModel Offer::toTankParameters() const
{
    calculator::TankParametersModel tank;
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

// Shows the counts in modules, not metres, and does not look at hasModuleConfiguration. Callers
// should check that first, because a legacy offer has no counts read from its record.
QString Offer::formatModuleConfiguration(const QString &languageCode) const
{
    return formatAxisModules(aFull, aHalf, languageCode) + QStringLiteral(" × ")
        + formatAxisModules(bFull, bHalf, languageCode) + QStringLiteral(" × ")
        + formatAxisModules(hFull, hHalf, languageCode);
}

QString Offer::formatAxisModules(qint64 full, qint64 half, const QString &languageCode)
{
    // A half module shows as 0.5 on the axis: 3 full and 1 half give 3.5, and 3 full alone give 3.
    const double modules = double(full) + (half >= 1 ? 0.5 : 0.0);
    return core::LocaleNumberHelper::format(languageCode, modules);
}

std::optional<QString> Offer::formatTankSizeM(const QString &languageCode) const
{
    const double l = lengthM();
    const double w = widthM();
    const double h = heightM();
    // One unknown side is enough to give no text, so sizes of 3.5, 0 and 2 yield nothing. Writing
    // the test as "not above 0" also rejects NaN, which a test for "0 or less" would let through.
    if (!(l > 0) || !(w > 0) || !(h > 0))
        return std::nullopt;
    return core::LocaleNumberHelper::format(languageCode, l, 2) + QStringLiteral(" × ")
        + core::LocaleNumberHelper::format(languageCode, w, 2) + QStringLiteral(" × ")
        + core::LocaleNumberHelper::format(languageCode, h, 2) + QStringLiteral(" m");
}

} // namespace features::offers
