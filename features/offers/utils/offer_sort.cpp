/*
 * Orders offers newest first, by number or by date. Each comparator uses the other criterion to
 * break ties: numbers are read as hexadecimal values, and dates are compared when those values do
 * not decide. The sort functions work on their own copy of the list and return it.
 */
#include "features/offers/utils/offer_sort.h"
#include "features/features_namespace.h"

#include <QRegularExpression>

#include <algorithm>

namespace features::offers {

namespace {

int compareDatesDesc(const QDateTime &a, const QDateTime &b)
{
    if (a == b)
        return 0;
    return a > b ? -1 : 1;
}

} // namespace

std::optional<qint64> parseOfferNumberMillis(const QString &offerNumber)
{
    // Digits only, with an optional sign: a "0x" prefix or inner spaces are not stamps.
    static const QRegularExpression hexadecimal(QStringLiteral("^[+-]?[0-9A-Fa-f]+$"));
    const QString text = offerNumber.trimmed();
    if (text.isEmpty() || !hexadecimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Base 16: "1A" gives 26 and so sorts ahead of "19", which gives 25. A value too large for 64
    // bits clears `ok` and counts as unreadable.
    const qint64 value = text.toLongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

int compareOffersByNumberDesc(const Offer &a, const Offer &b)
{
    const auto left = parseOfferNumberMillis(a.offerNumber);
    const auto right = parseOfferNumberMillis(b.offerNumber);
    if (left && right && *left != *right)
        return *left > *right ? -1 : 1;
    // A readable number goes before an unreadable one whatever the dates: "19-R1" fails the
    // pattern and lands behind "19".
    if (left && !right)
        return -1;
    if (!left && right)
        return 1;
    return compareDatesDesc(a.date, b.date);
}

int compareOffersByDateDesc(const Offer &a, const Offer &b)
{
    const int byDate = compareDatesDesc(a.date, b.date);
    return byDate != 0 ? byDate : compareOffersByNumberDesc(a, b);
}

QList<Offer> sortOffersByNumberDesc(QList<Offer> offers)
{
    // std::sort is not stable, so offers that compare equal may come out in either order.
    std::sort(offers.begin(), offers.end(),
              [](const Offer &a, const Offer &b) { return compareOffersByNumberDesc(a, b) < 0; });
    return offers;
}

QList<Offer> sortOffersByDateDesc(QList<Offer> offers)
{
    std::sort(offers.begin(), offers.end(),
              [](const Offer &a, const Offer &b) { return compareOffersByDateDesc(a, b) < 0; });
    return offers;
}

} // namespace features::offers
