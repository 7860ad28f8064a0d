/*
 * Turns a stored order's raw fields into values an index can hold, and the list's status and
 * search choices into the needles looked up in those values. The three functions that take fields
 * give nothing for an order that cannot be read, while the two needle functions give nothing when
 * there is no condition to apply. Both sides must stay in step: stored names and needles come from
 * the same naming function, and digits are stored beside text because a needle may be digits
 * alone.
 */
#include "features/orders/domain/rules/order_list_keys.h"
#include "features/features_namespace.h"

#include "core/utils/text_parsing_helpers.h"
#include "features/offers/domain/offer_search_normalize.h"
#include "features/orders/domain/order_document_reader.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/order_list_filter.h"
#include "features/orders/domain/rules/order_search_filter.h"

#include <QJsonArray>
#include <QSet>

namespace features::orders {

namespace {

// A signed number as sixteen hexadecimal digits whose text order is the numbers' order.
QString orderKeyHex(qint64 value)
{
    // Flipping the sign bit maps the signed range onto the unsigned one in order: -1 becomes
    // 7fffffffffffffff, 0 becomes 8000000000000000 and 1 becomes 8000000000000001.
    const quint64 shifted = quint64(value) ^ (quint64(1) << 63);
    // The zero padding keeps the width fixed; without it "10" would sort before "9" as text.
    return QStringLiteral("%1").arg(shifted, 16, 16, QLatin1Char('0'));
}

// The stored order as the list reads it, or none for one that does not read (it is not listed).
std::optional<Order> orderOfFields(const cloud::MapValue &fields)
{
    try {
        // Only the fields are known here, so a fixed "-" takes the place of the id, and no value
        // computed from this order can carry its real id.
        return OrderJson::fromFirestore(QStringLiteral("-"), fields);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The languages the work-order label is searched in, whichever one the searcher reads.
const QStringList &searchLanguages()
{
    static const QStringList languages{QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")};
    return languages;
}

} // namespace

std::optional<cloud::Value> OrderListKeys::listOrder(const cloud::MapValue &fields)
{
    // Only the three keys the order compares by, read as the order reader reads them: this runs on
    // every comparison of a sort.
    try {
        const OrderDocumentReader read(fields, QString(), QStringLiteral("Order"));
        const cloud::Timestamp createdAt = read.requiredDate(QStringLiteral("createdAt"));
        std::optional<qint64> number;
        const QJsonValue current = read.value(QStringLiteral("workOrderNumber"));
        if (current.isDouble()) {
            number = qint64(current.toDouble());
        } else {
            // Reached when the single number is missing or not numeric; only the first entry of
            // the older list counts.
            const QJsonValue legacy = read.value(QStringLiteral("workOrderNumbers"));
            if (legacy.isArray() && !legacy.toArray().isEmpty() && legacy.toArray().first().isDouble())
                number = qint64(legacy.toArray().first().toDouble());
        }
        // Each part has a fixed width, so text comparison never mixes parts. Descending, the
        // marker '1' puts numbered orders before those with '0' at one instant; number 12 of unit
        // 2 adds "1", "800000000000000c" and "8000000000000002".
        QString key = orderKeyHex(createdAt.microsecondsSinceEpoch());
        if (number)
            key += QLatin1Char('1') + orderKeyHex(*number) + orderKeyHex(read.whole(QStringLiteral("sourceOfferUnitIndex"), 1));
        else
            key += QLatin1Char('0');
        return cloud::Value(key);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<cloud::Value> OrderListKeys::statusFilters(const cloud::MapValue &fields)
{
    const std::optional<Order> order = orderOfFields(fields);
    if (!order)
        return std::nullopt;
    // A readable order that passes no filter gets an empty array, which differs from the missing
    // value of an unreadable one.
    cloud::ArrayValue names;
    for (OrderListStatusFilter filter : OrderListStatusFilterNames::statuses()) {
        if (OrderListFilter::matches(filter, *order))
            names.emplace_back(OrderListStatusFilterNames::name(filter));
    }
    return cloud::Value(std::move(names));
}

std::optional<cloud::Value> OrderListKeys::searchTexts(const cloud::MapValue &fields)
{
    const std::optional<Order> order = orderOfFields(fields);
    if (!order)
        return std::nullopt;
    cloud::ArrayValue texts;
    QSet<QString> seen;
    for (const QString &text : OrderSearchFilter::candidateTexts(*order, searchLanguages())) {
        const QString folded = offers::OfferSearchNormalize::normalize(text);
        const QString digits = TextParsingHelpers::digitsOnly(folded);
        // A folded text "ab 12" adds "ab 12" and "12"; a folded "12" gives the same entry twice,
        // and the set drops the second.
        for (const QString &entry : {folded, digits}) {
            if (!entry.isEmpty() && !seen.contains(entry)) {
                seen.insert(entry);
                texts.emplace_back(entry);
            }
        }
    }
    return cloud::Value(std::move(texts));
}

std::optional<cloud::Value> OrderListKeys::statusNeedles(const OrderListStatusFilterSelection &selection)
{
    if (selection.isAllSelected())
        return std::nullopt;
    cloud::ArrayValue names;
    for (OrderListStatusFilter filter : selection.filters())
        names.emplace_back(OrderListStatusFilterNames::name(filter));
    return cloud::Value(std::move(names));
}

std::optional<cloud::Value> OrderListKeys::searchNeedle(const QString &query)
{
    const OrderSearchFilter::Query prepared = OrderSearchFilter::prepareQuery(query);
    if (prepared.folded.isEmpty())
        return std::nullopt;
    // Digits make a wider needle than the query: folded "ab 12" with digits "12" looks for "12",
    // which a text "cd 12" holds too.
    return cloud::Value(prepared.digits.isEmpty() ? prepared.folded : prepared.digits);
}

} // namespace features::orders
