/*
 * Derives suggestions from earlier offers without keeping any state. The collecting functions
 * share one helper that walks the offers from newest to oldest, filterOptions narrows such a list
 * to the typed text, and latestOfferForCustomerTitle finds the offer behind a title. Comparisons
 * use normalized text, while the results keep their original spelling.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/offer_customer_suggestions.h"

#include "features/offers/domain/offer_search_normalize.h"
#include "features/offers/domain/offer_sort.h"

#include <QSet>

namespace features::offers {

namespace {

// The member pointer selects which text of the offer is collected. Because the newest offer comes
// first, its spelling is the one kept: "ACME" in the newest offer and "Acme " in an older one give
// just "ACME".
QStringList distinctValues(const QList<Offer> &offers, QString Offer::*field)
{
    QStringList values;
    QSet<QString> seen;
    for (const Offer &offer : sortOffersByDateDesc(offers)) {
        const QString value = (offer.*field).trimmed();
        if (value.isEmpty())
            continue;
        const QString folded = OfferSearchNormalize::normalize(value);
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        values.append(value);
    }
    return values;
}

} // namespace

QStringList OfferCustomerSuggestions::distinctCustomerTitles(const QList<Offer> &offers)
{
    return distinctValues(offers, &Offer::customerTitle);
}

QStringList OfferCustomerSuggestions::distinctAddresses(const QList<Offer> &offers)
{
    return distinctValues(offers, &Offer::city);
}

QStringList OfferCustomerSuggestions::distinctContactNames(const QList<Offer> &offers)
{
    return distinctValues(offers, &Offer::contactName);
}

QStringList OfferCustomerSuggestions::filterOptions(const QStringList &options, const QString &typed)
{
    const QString query = OfferSearchNormalize::normalize(typed);
    // mid copes with lists shorter than the limit and returns what there is.
    if (query.isEmpty())
        return options.mid(0, kMaxShown);
    QStringList matches;
    for (const QString &option : options) {
        if (!OfferSearchNormalize::normalize(option).contains(query))
            continue;
        matches.append(option);
        if (matches.size() == kMaxShown)
            break;
    }
    return matches;
}

std::optional<Offer> OfferCustomerSuggestions::latestOfferForCustomerTitle(const QList<Offer> &offers,
                                                                            const QString &title)
{
    const QString folded = OfferSearchNormalize::normalize(title);
    // Without this check a blank title would match an offer that has no customer title.
    if (folded.isEmpty())
        return std::nullopt;
    // With the newest first, the first match is the answer and the search can stop there.
    for (const Offer &offer : sortOffersByDateDesc(offers)) {
        if (OfferSearchNormalize::normalize(offer.customerTitle) == folded)
            return offer;
    }
    return std::nullopt;
}

} // namespace features::offers
