/*
 * Builds the number of a revision offer from its root number and takes the revision endings off
 * again.
 */
#include "features/offers/domain/revision_offer_number.h"
#include "features/features_namespace.h"

#include <QRegularExpression>

namespace features::offers {

QString RevisionOfferNumber::build(bool includeUnit, qint64 revisionNumber, const QString &rootOfferNumber,
                                   qint64 unitIndex)
{
    const qint64 n = revisionNumber > 0 ? revisionNumber : 1;
    if (includeUnit)
        return rootOfferNumber + QLatin1Char('-') + QString::number(unitIndex) + QStringLiteral("-R") + QString::number(n);
    return rootOfferNumber + QStringLiteral("-R") + QString::number(n);
}

QString RevisionOfferNumber::stripRevisionSuffixes(const QString &offerNumber)
{
    // The group repeats, so a whole chain goes at once: "A-R1-R2" becomes "A". A unit index is no
    // revision ending and stays: "A-2-R1" becomes "A-2".
    static const QRegularExpression suffixes(QStringLiteral("(?:-R\\d+)+$"));
    QString stripped = offerNumber;
    stripped.remove(suffixes);
    return stripped;
}

} // namespace features::offers
