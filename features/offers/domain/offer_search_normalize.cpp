#include "features/offers/domain/offer_search_normalize.h"
#include "features/features_namespace.h"

namespace features::offers {

namespace {

constexpr char16_t kCapitalDottedI = u'\u0130';
constexpr char16_t kSmallDotlessI = u'\u0131';

} // namespace

QString OfferSearchNormalize::normalize(const QString &text)
{
    QString folded = text.trimmed();
    // Unicode lower-cases the dotted capital to "i" plus a combining dot, so it goes first.
    folded.replace(QChar(kCapitalDottedI), QLatin1Char('i'));
    folded.replace(QLatin1Char('I'), QChar(kSmallDotlessI));
    // QString::toLower follows the Unicode tables and never the system locale.
    folded = folded.toLower();
    folded.replace(QChar(kSmallDotlessI), QLatin1Char('i'));
    return folded;
}

} // namespace features::offers
