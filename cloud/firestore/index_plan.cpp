#include "cloud/firestore/index_plan.h"

#include <QCryptographicHash>

namespace cloud {

const IndexPlan::Pair *IndexPlan::Collection::pair(const QString &filter, const QString &sort) const
{
    for (const Pair &p : pairs) {
        if (p.filter == filter && p.sort == sort)
            return &p;
    }
    return nullptr;
}

IndexPlan::IndexPlan(std::vector<Collection> collections)
    : collections_(std::move(collections))
{
}

const IndexPlan::Collection *IndexPlan::find(const QString &collectionId) const
{
    for (const Collection &c : collections_) {
        if (c.id == collectionId)
            return &c;
    }
    return nullptr;
}

QByteArray IndexPlan::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const Collection &c : collections_) {
        hash.addData(QByteArrayView("c\0", 2));
        hash.addData(c.id.toUtf8());
        for (const QString &f : c.fields) {
            hash.addData(QByteArrayView("\0f\0", 3));
            hash.addData(f.toUtf8());
        }
        for (const Pair &p : c.pairs) {
            hash.addData(QByteArrayView("\0p\0", 3));
            hash.addData(p.filter.toUtf8());
            hash.addData(QByteArrayView("\0", 1));
            hash.addData(p.sort.toUtf8());
        }
    }
    return hash.result().toHex();
}

const IndexPlan &IndexPlan::application()
{
    // Every field a query of the application or a list restriction of the access rules filters
    // on. A list read whole (offers by date) sorts in memory and needs no row for its order.
    static const IndexPlan plan({
        // Owners' and shared offers; the access rules' hint for members who see only those.
        {QStringLiteral("offers"), {QStringLiteral("createdByUserId"), QStringLiteral("visibleToUserIds")}, {}},
        // The badge list (status in, optionally one requester) and an offer's requests.
        {QStringLiteral("discount_requests"),
         {QStringLiteral("status"), QStringLiteral("requestedByUserId"), QStringLiteral("offerId")},
         {}},
        // A company's managers.
        {QStringLiteral("users"), {QStringLiteral("isManager")}, {}},
        // Accounts of one company (the deletion function and the managers' list).
        {QStringLiteral("global_users"), {QStringLiteral("companyId"), QStringLiteral("tenant_company_id")}, {}},
    });
    return plan;
}

} // namespace cloud
