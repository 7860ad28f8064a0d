/*
 * Composes and takes apart revision offer numbers, and finds the number a chain starts from. The
 * lookup yields the text that build() expects as its root, so a revision of a revision does not
 * pile up suffixes.
 */
#include "features/offers/utils/revision_offer_number.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "features/offers/repositories/offer_repository.h"

#include <QRegularExpression>

namespace features::offers {

QString RevisionOfferNumber::build(bool includeUnit, qint64 revisionNumber, const QString &rootOfferNumber,
                                   qint64 unitIndex)
{
    const qint64 n = revisionNumber > 0 ? revisionNumber : 1;
    // Unit 3 of root "1042" in revision 2 gives "1042-3-R2"; without the unit it is "1042-R2".
    if (includeUnit)
        return rootOfferNumber + QLatin1Char('-') + QString::number(unitIndex) + QStringLiteral("-R") + QString::number(n);
    return rootOfferNumber + QStringLiteral("-R") + QString::number(n);
}

QString RevisionOfferNumber::stripRevisionSuffixes(const QString &offerNumber)
{
    // Anchored at the end and repeated: "1042-R1-R2" becomes "1042", while "1042-3-R2" keeps its
    // unit and becomes "1042-3".
    static const QRegularExpression suffixes(QStringLiteral("(?:-R\\d+)+$"));
    QString stripped = offerNumber;
    stripped.remove(suffixes);
    return stripped;
}

QCoro::Task<QString> RevisionOfferNumber::resolveRootOfferNumber(Offer offer)
{
    // Asking the registry only when a lookup is due keeps plain offers free of its start-up.
    if (!offer.isRevision || offer.rootOfferId.value_or(offer.id) == offer.id)
        co_return offer.offerNumber;
    co_return co_await resolveRootOfferNumber(std::move(offer), core::AppRepositoryRegistry::offerRepository());
}

// The offer is taken by value because the coroutine still needs it after the lookup resumes. The
// checks are repeated here since callers may use this overload directly.
QCoro::Task<QString> RevisionOfferNumber::resolveRootOfferNumber(Offer offer, OfferRepository &repository)
{
    if (!offer.isRevision)
        co_return offer.offerNumber;
    const QString rootId = offer.rootOfferId.value_or(offer.id);
    if (rootId == offer.id)
        co_return offer.offerNumber;
    const std::optional<Offer> root = co_await repository.getOfferById(rootId);
    if (root && !root->offerNumber.isEmpty())
        co_return root->offerNumber;
    co_return stripRevisionSuffixes(offer.offerNumber);
}

} // namespace features::offers
