#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace features::offers {

// The customer data of earlier offers as suggestions for a new one. Values that differ only in
// case or in the Turkish forms of "i" count as one, written as in the newest offer that has it.
class OfferCustomerSuggestions {
public:
    static constexpr int kMaxShown = 8;

    static QStringList distinctCustomerTitles(const QList<Offer> &offers);
    static QStringList distinctAddresses(const QList<Offer> &offers);
    static QStringList distinctContactNames(const QList<Offer> &offers);
    // Up to eight options whose folded form contains the folded text, in list order; the first
    // eight for blank text.
    static QStringList filterOptions(const QStringList &options, const QString &typed);
    // The newest offer whose customer title folds to the same text; none for a blank title.
    static std::optional<Offer> latestOfferForCustomerTitle(const QList<Offer> &offers, const QString &title);
};

} // namespace features::offers
