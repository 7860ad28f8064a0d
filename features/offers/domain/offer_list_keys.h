#pragma once

#include "cloud/documents/value.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::offers {

// What the store works out from a stored offer for the offers list (cloud::IndexPlan's computed
// fields), so that a page, a search and a count read the index instead of every offer.
//
// "@listOrder" — the list's order as one text: descending, it lists offers as
//   compareOffersByNumberDesc does (a number read as hexadecimal first, the higher first; then the
//   numbers that do not read; equal ones by date, the newer first). Revision offers have none,
//   and a list ordered by it leaves them out, as the list does.
// "@search" — the texts the list's search looks in, folded (OfferSearchNormalize), each beside its
//   digits, and the creator as a token no typed text holds (creatorToken). A search is then one
//   "text-contains" of searchNeedles.
class OfferListKeys {
public:
    static inline const QString kListOrder = QStringLiteral("@listOrder");
    static inline const QString kSearch = QStringLiteral("@search");
    // Stored, not computed: true while an order that is not cancelled names the offer as its
    // source. Only the back end writes it (the orders' trigger); absent means false.
    static inline const QString kHasActiveOrder = QStringLiteral("hasActiveOrder");
    // Raised whenever a function below gives other values for the same offer.
    static inline const QString kVersion = QStringLiteral("1");

    static std::optional<cloud::Value> listOrder(const cloud::MapValue &fields);
    static std::optional<cloud::Value> searchTexts(const cloud::MapValue &fields);

    // The needles of a search for `query` (none when it folds to nothing): the folded query, or
    // its digits when it has any (a text that holds the query holds its digits too, so the
    // digits alone decide), and the token of every user whose prepared-by name the query finds.
    static std::optional<cloud::Value> searchNeedles(const QString &query, const QList<auth::AppUser> &users, bool includePreparedBy);
    static QString creatorToken(const QString &userId);
};

} // namespace features::offers
