/*
 * Matches orders against typed text in two passes, first on folded text and then on digits alone.
 * Orders and query are prepared separately, so a list can prepare each order once and compare it
 * with many queries. Both sides go through the same normalizing, without which the plain substring
 * tests would miss.
 */
#include "features/orders/domain/rules/order_search_filter.h"

#include "core/localization/label_translation.h"
#include "core/utils/text_parsing_helpers.h"
#include "features/offers/domain/offer_search_normalize.h"
#include "features/orders/domain/rules/order_work_order_display.h"

namespace features::orders {

bool OrderSearchFilter::matches(const Order &order, const QString &query)
{
    return matches(prepare(order), prepareQuery(query));
}

QStringList OrderSearchFilter::candidateTexts(const Order &order, const QStringList &languages)
{
    QStringList texts{order.customerTitle, order.city,     order.contactName, order.contactPhone,
                      order.sourceOfferNumber, order.material, order.specialNotes};
    // An order without a work-order number adds neither the number nor a label, so no label text
    // can match it.
    if (order.workOrderNumber) {
        texts.append(QString::number(*order.workOrderNumber));
        for (const QString &language : languages)
            texts.append(OrderWorkOrderDisplay::localizedLabel(order, language));
    }
    return texts;
}

OrderSearchFilter::Prepared OrderSearchFilter::prepare(const Order &order)
{
    // The label is folded in the language current at this moment, so a prepared order has to be
    // made again after a language change.
    const QStringList texts = candidateTexts(order, {LabelTranslation::currentLanguage()});
    Prepared prepared;
    prepared.folded.reserve(texts.size());
    prepared.digits.reserve(texts.size());
    for (const QString &text : std::as_const(texts)) {
        QString folded = offers::OfferSearchNormalize::normalize(text);
        // The digits have to be read before the next line moves `folded` away.
        prepared.digits.append(TextParsingHelpers::digitsOnly(folded));
        prepared.folded.append(std::move(folded));
    }
    return prepared;
}

OrderSearchFilter::Query OrderSearchFilter::prepareQuery(const QString &query)
{
    Query prepared;
    prepared.folded = offers::OfferSearchNormalize::normalize(query);
    prepared.digits = TextParsingHelpers::digitsOnly(prepared.folded);
    return prepared;
}

bool OrderSearchFilter::matches(const Prepared &order, const Query &query)
{
    if (query.folded.isEmpty())
        return true;
    for (const QString &candidate : order.folded) {
        if (candidate.contains(query.folded))
            return true;
    }
    // Every string contains the empty one, so without this exit a query of letters alone would
    // match every order that has candidate texts.
    if (query.digits.isEmpty())
        return false;
    // The digits are compared within one text at a time. Letters in the query are ignored here, so
    // "unit 12" also finds a phone number containing 12.
    for (const QString &digits : order.digits) {
        if (digits.contains(query.digits))
            return true;
    }
    return false;
}

} // namespace features::orders
