/*
 * Reads typed fields straight from a stored document. OrderDocumentKeys sorts a record's known
 * keys once by text and once by address. The reader's constructor walks the text order beside the
 * document's own sorted entries and keeps a pointer to each value it finds; field then answers
 * from that table, or searches the document for a key outside it. The typed reads start from
 * field, and a value of the wrong kind or a missing required one ends in failType.
 */
#include "features/orders/domain/order_document_reader.h"
#include "features/features_namespace.h"

#include "core/utils/firestore_json.h"
#include "core/utils/format_exception.h"
#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_json_reader.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace features::orders {

namespace {

// The text the plain map holds for a value: a text, and the texts the map makes of a timestamp
// and of bytes; none for every other kind.
std::optional<QString> textOf(const cloud::Value &value)
{
    switch (value.type()) {
    case cloud::Value::Type::String:
        return value.toString();
    case cloud::Value::Type::Timestamp:
    case cloud::Value::Type::Bytes:
        return core::FirestoreJson::toJson(value).toString();
    default:
        return std::nullopt;
    }
}

// A sentinel counts as absent like a missing key or a null, so optionalText gives none for it and
// requiredText fails.
bool isAbsentValue(const cloud::Value *value)
{
    return !value || value->isNull() || value->isSentinel();
}

} // namespace

// A key's place is its position in the given list, and both sorted lists carry it, so a value
// placed by text can be found by address. Only addresses are kept: the strings must outlive this
// object.
OrderDocumentKeys::OrderDocumentKeys(std::initializer_list<std::reference_wrapper<const QString>> keys)
{
    qsizetype place = 0;
    for (const QString &key : keys) {
        byName_.emplace_back(&key, place);
        byAddress_.emplace_back(&key, place);
        ++place;
    }
    // A document's map orders its keys by QString's operator<; the walk relies on the same order.
    std::sort(byName_.begin(), byName_.end(), [](const auto &a, const auto &b) { return *a.first < *b.first; });
    // std::less gives a total order over pointers to unrelated objects, which the built-in
    // comparison does not promise.
    std::sort(byAddress_.begin(), byAddress_.end(), [](const auto &a, const auto &b) { return std::less<>()(a.first, b.first); });
}

qsizetype OrderDocumentKeys::placeOf(const QString &key) const
{
    const auto it = std::lower_bound(byAddress_.begin(), byAddress_.end(), &key,
                                     [](const auto &entry, const QString *wanted) { return std::less<>()(entry.first, wanted); });
    // The search stops at the first address not below the wanted one, which may belong to another
    // key, so the address itself is compared again.
    return it != byAddress_.end() && it->first == &key ? it->second : -1;
}

OrderDocumentReader::OrderDocumentReader(const cloud::MapValue &data, QString documentId, QString recordName,
                                         const OrderDocumentKeys *keys)
    : data_(data)
    , documentId_(std::move(documentId))
    , recordName_(std::move(recordName))
    , keys_(keys)
{
    if (!keys_)
        return;
    placed_.resize(qsizetype(keys_->byName_.size()));
    // Null marks a key the document lacks; the walk sets only the places it matches and may stop
    // early.
    std::fill(placed_.begin(), placed_.end(), nullptr);
    auto entry = data_.begin();
    for (const auto &[key, place] : keys_->byName_) {
        int order = 1;
        // With entries "city", "id", "material" and keys "city", "material", the first key matches
        // at once and the second skips two entries before it matches. An order above 0 means the
        // document has passed the key's place without holding it.
        while (entry != data_.end() && (order = entry->first.compare(*key)) < 0)
            ++entry;
        // With the entries used up, the remaining keys are absent too, because they sort no lower
        // than this one.
        if (entry == data_.end())
            break;
        // The entry stays for the next key, in case two of the keys hold one text.
        if (order == 0)
            placed_[place] = &entry->second;
    }
}

const cloud::Value *OrderDocumentReader::field(const QString &key) const
{
    if (keys_) {
        // A key of the table is answered from its place even when the answer is null; a key from
        // elsewhere costs a search.
        const qsizetype place = keys_->placeOf(key);
        if (place >= 0)
            return placed_[place];
    }
    const auto it = data_.find(key);
    return it == data_.end() ? nullptr : &it->second;
}

bool OrderDocumentReader::isAbsent(const QString &key) const
{
    return isAbsentValue(field(key));
}

QJsonValue OrderDocumentReader::value(const QString &key) const
{
    const cloud::Value *value = field(key);
    return value ? core::FirestoreJson::toJson(*value) : QJsonValue(QJsonValue::Undefined);
}

void OrderDocumentReader::failType(const QString &key, const char *expected) const
{
    // All three parts go into one arg call, so a percent sign in one of them is not taken for a
    // place marker. A typical result is: Order field "city" must be text.
    throw core::FormatException(
        QStringLiteral("%1 field \"%2\" must be %3").arg(recordName_, key, QLatin1String(expected)));
}

QString OrderDocumentReader::requiredText(const QString &key) const
{
    // A value of the wrong kind already fails inside optionalText; what is left to refuse here is
    // an absent one, with the same message.
    std::optional<QString> value = optionalText(key);
    if (!value)
        failType(key, "text");
    return std::move(*value);
}

std::optional<QString> OrderDocumentReader::optionalText(const QString &key) const
{
    const cloud::Value *value = field(key);
    if (isAbsentValue(value))
        return std::nullopt;
    std::optional<QString> text = textOf(*value);
    if (!text)
        failType(key, "text");
    return text;
}

std::optional<bool> OrderDocumentReader::optionalFlag(const QString &key) const
{
    const cloud::Value *value = field(key);
    if (isAbsentValue(value))
        return std::nullopt;
    if (!value->isBoolean())
        failType(key, "true or false");
    return value->toBool();
}

double OrderDocumentReader::requiredNumber(const QString &key) const
{
    const std::optional<double> value = optionalNumber(key);
    if (!value)
        failType(key, "a number");
    return *value;
}

std::optional<double> OrderDocumentReader::optionalNumber(const QString &key) const
{
    const cloud::Value *value = field(key);
    if (isAbsentValue(value))
        return std::nullopt;
    if (!value->isNumber())
        failType(key, "a number");
    return value->toDouble();
}

qint64 OrderDocumentReader::requiredWhole(const QString &key) const
{
    const std::optional<qint64> value = optionalWhole(key);
    if (!value)
        failType(key, "a whole number");
    return *value;
}

std::optional<qint64> OrderDocumentReader::optionalWhole(const QString &key) const
{
    const cloud::Value *value = field(key);
    if (isAbsentValue(value))
        return std::nullopt;
    // Stays unset for a value that is no number and for a real that wholeReal turns down, so both
    // fail below.
    std::optional<qint64> whole;
    if (value->isInteger())
        whole = value->toInteger();
    else if (value->isDouble())
        whole = OrderJsonReader::wholeReal(value->toDouble());
    if (!whole)
        failType(key, "a whole number");
    return whole;
}

cloud::Timestamp OrderDocumentReader::requiredDate(const QString &key) const
{
    const cloud::Value *value = field(key);
    if (value && value->isTimestamp())
        return value->toTimestamp();
    // Anything but a timestamp has to pass as text first, so a missing key fails as "must be text"
    // and not as an invalid date.
    const QString text = requiredText(key);
    const std::optional<cloud::Timestamp> at = OrderDateText::tryParse(text);
    if (!at)
        throw core::FormatException(QStringLiteral("Invalid date format: ") + text);
    return *at;
}

std::optional<cloud::Timestamp> OrderDocumentReader::optionalDate(const QString &key) const
{
    const cloud::Value *value = field(key);
    if (!value)
        return std::nullopt;
    if (value->isTimestamp())
        return value->toTimestamp();
    // No separate check for null is needed, since textOf has no text for it.
    const std::optional<QString> text = textOf(*value);
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<cloud::Timestamp> at = OrderDateText::tryParse(*text);
    if (!at)
        throw core::FormatException(QStringLiteral("Invalid date format: ") + *text);
    return at;
}

QStringList OrderDocumentReader::textForms(const QString &key) const
{
    QStringList items;
    const cloud::Value *value = field(key);
    if (!value || !value->isArray())
        return items;
    const cloud::ArrayValue &array = value->toArray();
    items.reserve(qsizetype(array.size()));
    // Every item keeps its place, whatever its kind, so positions in the result match those in the
    // stored list.
    for (const cloud::Value &item : array)
        items.append(item.isString() ? item.toString() : OrderJsonReader::textForm(core::FirestoreJson::toJson(item)));
    return items;
}

QStringList OrderDocumentReader::texts(const QString &key, bool skipEmpty) const
{
    QStringList items;
    const cloud::Value *value = field(key);
    if (!value || !value->isArray())
        return items;
    const cloud::ArrayValue &array = value->toArray();
    items.reserve(qsizetype(array.size()));
    for (const cloud::Value &item : array) {
        std::optional<QString> text = textOf(item);
        // Items without a text are dropped, so the result can be shorter than the stored list.
        if (text && !(skipEmpty && text->isEmpty()))
            items.append(std::move(*text));
    }
    return items;
}

} // namespace features::orders
