/*
 * Tests offers and single texts against a search query. Both sides are folded by the same
 * normalizer before comparing, and both public functions end in textFound, so they follow one
 * rule.
 */
#include "features/offers/domain/offer_search_filter.h"
#include "features/features_namespace.h"

#include "core/utils/text_parsing_helpers.h"
#include "features/offers/domain/offer_search_normalize.h"

namespace features::offers {

namespace {

bool textFound(const QString &text, const QString &folded, const QString &queryDigits)
{
    const QString candidate = OfferSearchNormalize::normalize(text);
    if (candidate.contains(folded))
        return true;
    // The digits alone can decide: "ab12" finds "x-12". The empty check is needed because every
    // text contains the empty string, so a query without digits would otherwise match everything.
    return !queryDigits.isEmpty() && TextParsingHelpers::digitsOnly(candidate).contains(queryDigits);
}

} // namespace

bool OfferSearchFilter::matchesText(const QString &text, const QString &query)
{
    const QString folded = OfferSearchNormalize::normalize(query);
    return folded.isEmpty() || textFound(text, folded, TextParsingHelpers::digitsOnly(folded));
}

bool OfferSearchFilter::matches(const Offer &offer, const std::optional<QString> &preparedBy, const QString &query)
{
    const QString folded = OfferSearchNormalize::normalize(query);
    // A blank query filters nothing out.
    if (folded.isEmpty())
        return true;
    const QString queryDigits = TextParsingHelpers::digitsOnly(folded);

    // The query is folded once and shared by all the field checks, which stop at the first hit.
    const auto found = [&](const QString &text) { return textFound(text, folded, queryDigits); };
    return found(offer.customerTitle) || found(offer.city) || found(offer.contactName) || found(offer.contactPhone)
        || found(offer.offerNumber) || found(offer.material) || (preparedBy && found(*preparedBy));
}

} // namespace features::offers
