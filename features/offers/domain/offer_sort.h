#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QList>

#include <optional>

namespace features::offers {

// An offer number read as the hexadecimal millisecond stamp it was made from; none for an empty
// text or one that is not hexadecimal.
std::optional<qint64> parseOfferNumberMillis(const QString &offerNumber);
// Negative when `a` comes first. Larger numbers first, numbered offers before the others, then
// the later date.
int compareOffersByNumberDesc(const Offer &a, const Offer &b);
// The later date first; equal dates by number.
int compareOffersByDateDesc(const Offer &a, const Offer &b);
QList<Offer> sortOffersByNumberDesc(QList<Offer> offers);
QList<Offer> sortOffersByDateDesc(QList<Offer> offers);

} // namespace features::offers
