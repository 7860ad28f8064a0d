/*
 * Reads typed fields out of a stored document and throws a FormatException naming the record and
 * field when a value is of the wrong kind. The typed readers look a key up through find and check
 * its kind before converting. For texts, numbers and whole numbers, the required reader calls the
 * optional one and fails if that finds nothing. Dates take a path of their own so that a timestamp
 * is returned unconverted. The list readers give an empty list for a missing key or a value that
 * is not an array.
 */
#include "features/orders/models/order_document_reader.h"
#include "features/features_namespace.h"

#include "core/utils/firestore_json.h"
#include "core/utils/format_exception.h"
#include "features/orders/models/order_date_text.h"
#include "features/orders/models/order_json_reader.h"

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

// A stored null or a sentinel counts as missing, so an optional read gives none for it instead of
// a type failure.
bool isAbsentValue(const cloud::Value *value)
{
    return !value || value->isNull() || value->isSentinel();
}

} // namespace

OrderDocumentReader::OrderDocumentReader(const cloud::MapValue &data, QString documentId, QString recordName)
    : data_(data)
    , documentId_(std::move(documentId))
    , recordName_(std::move(recordName))
{
}

const cloud::Value *OrderDocumentReader::find(const QString &key) const
{
    const auto it = data_.find(key);
    return it == data_.end() ? nullptr : &it->second;
}

bool OrderDocumentReader::isAbsent(const QString &key) const
{
    return isAbsentValue(find(key));
}

QJsonValue OrderDocumentReader::value(const QString &key) const
{
    // Only a missing key is undefined here. A stored null or sentinel is converted like other
    // values, although isAbsent reports it as absent.
    const cloud::Value *value = find(key);
    return value ? core::FirestoreJson::toJson(*value) : QJsonValue(QJsonValue::Undefined);
}

void OrderDocumentReader::failType(const QString &key, const char *expected) const
{
    // All three texts go into one arg call, so a "%3" inside a key is not replaced in turn. Record
    // name "Order" and key "total" give: Order field "total" must be a number.
    throw core::FormatException(
        QStringLiteral("%1 field \"%2\" must be %3").arg(recordName_, key, QLatin1String(expected)));
}

QString OrderDocumentReader::requiredText(const QString &key) const
{
    // An empty text is accepted; only an absent value fails here, while a wrong kind has already
    // failed in optionalText.
    std::optional<QString> value = optionalText(key);
    if (!value)
        failType(key, "text");
    return std::move(*value);
}

std::optional<QString> OrderDocumentReader::optionalText(const QString &key) const
{
    const cloud::Value *value = find(key);
    if (isAbsentValue(value))
        return std::nullopt;
    // Absence is ruled out above, so no text here means a kind such as a number or an array, and
    // that fails rather than being turned into text.
    std::optional<QString> text = textOf(*value);
    if (!text)
        failType(key, "text");
    return text;
}

std::optional<bool> OrderDocumentReader::optionalFlag(const QString &key) const
{
    const cloud::Value *value = find(key);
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
    const cloud::Value *value = find(key);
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
    const cloud::Value *value = find(key);
    if (isAbsentValue(value))
        return std::nullopt;
    std::optional<qint64> whole;
    // A stored integer is taken directly, since a detour through double would lose digits beyond
    // 2^53. A double has to pass wholeReal, and the read fails if that gives no whole number.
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
    const cloud::Value *value = find(key);
    // This check has to come first: requiredText also accepts a timestamp, but as text that would
    // then be parsed back. An empty text goes on to the parser here, while optionalDate takes it
    // as no date.
    if (value && value->isTimestamp())
        return value->toTimestamp();
    const QString text = requiredText(key);
    const std::optional<cloud::Timestamp> at = OrderDateText::tryParse(text);
    if (!at)
        throw core::FormatException(QStringLiteral("Invalid date format: ") + text);
    return *at;
}

std::optional<cloud::Timestamp> OrderDocumentReader::optionalDate(const QString &key) const
{
    const cloud::Value *value = find(key);
    if (!value)
        return std::nullopt;
    if (value->isTimestamp())
        return value->toTimestamp();
    // A null, number or array has no text and so gives no date, where the other optional readers
    // fail on a wrong kind. Bytes do have a text, so they go on to the parser and can fail there.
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
    const cloud::Value *value = find(key);
    if (!value || !value->isArray())
        return items;
    const cloud::ArrayValue &array = value->toArray();
    items.reserve(qsizetype(array.size()));
    // Each item gives exactly one text, so positions in the result match those in the array.
    for (const cloud::Value &item : array)
        items.append(item.isString() ? item.toString() : OrderJsonReader::textForm(core::FirestoreJson::toJson(item)));
    return items;
}

QStringList OrderDocumentReader::texts(const QString &key, bool skipEmpty) const
{
    QStringList items;
    const cloud::Value *value = find(key);
    if (!value || !value->isArray())
        return items;
    const cloud::ArrayValue &array = value->toArray();
    items.reserve(qsizetype(array.size()));
    for (const cloud::Value &item : array) {
        std::optional<QString> text = textOf(item);
        // Items without a text are dropped, so positions can shift: "a", 5, "", "b" gives "a", "",
        // "b", or "a", "b" with `skipEmpty`.
        if (text && !(skipEmpty && text->isEmpty()))
            items.append(std::move(*text));
    }
    return items;
}

} // namespace features::orders
