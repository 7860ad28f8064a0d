/*
 * Orders offers for lists, newest first, by number or by date. Both offer comparators return a
 * negative, zero or positive int and settle ties with the other's key, and the two sort functions
 * turn a negative result into "comes first". A number is ranked by its parsed value and not by its
 * text, so "1F" (31) comes before "A" (10).
 */
#include "features/offers/domain/offer_sort.h"
#include "features/features_namespace.h"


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
    // Digits only, with an optional sign: a "0x" prefix or inner spaces are not stamps. Checked by
    // hand: the list's order key reads the number on every comparison of a sort.
    const QStringView text = QStringView(offerNumber).trimmed();
    // A sign with nothing after it leaves no digits: "-" gives start 1 and size 1, so the result
    // is none.
    const qsizetype start = !text.isEmpty() && (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    if (start >= text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    bool ok = false;
    // The conversion can still fail after the digit check: "8000000000000000" is one more than a
    // qint64 holds and gives none.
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
    if (left && !right)
        return -1;
    if (!left && right)
        return 1;
    // Reached when both numbers are equal or neither offer has a readable one.
    return compareDatesDesc(a.date, b.date);
}

int compareOffersByDateDesc(const Offer &a, const Offer &b)
{
    const int byDate = compareDatesDesc(a.date, b.date);
    // The dates are equal when the number decides, so the date step inside that call adds nothing
    // and equal numbers give 0.
    return byDate != 0 ? byDate : compareOffersByNumberDesc(a, b);
}

QList<Offer> sortOffersByNumberDesc(QList<Offer> offers)
{
    // std::sort does not keep the order of offers that compare equal.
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
