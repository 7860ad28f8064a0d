#include "cloud/documents/index_plan.h"

#include <QCryptographicHash>
#include <QMutex>

#include <algorithm>
#include <iterator>

namespace cloud {

const IndexPlan::Pair *IndexPlan::Collection::pair(const QString &filter, const QString &sort, Pair::Match match) const
{
    for (const Pair &p : pairs) {
        if (p.filter == filter && p.sort == sort && p.match == match)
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
            // Marked only when set, so the plans declared before array pairs keep their print.
            if (p.match == Pair::Match::ArrayContains)
                hash.addData(QByteArrayView("\0e", 2));
        }
    }
    return hash.result().toHex();
}

namespace {

struct ApplicationPlan {
    QMutex mutex;
    std::vector<IndexPlan::Collection> collections;
};

ApplicationPlan &applicationPlan()
{
    static ApplicationPlan plan;
    return plan;
}

} // namespace

IndexPlan IndexPlan::application()
{
    ApplicationPlan &plan = applicationPlan();
    const QMutexLocker lock(&plan.mutex);
    // By name, so the fingerprint does not hang on the order in which features register.
    std::vector<Collection> collections = plan.collections;
    std::sort(collections.begin(), collections.end(), [](const Collection &a, const Collection &b) { return a.id < b.id; });
    return IndexPlan(std::move(collections));
}

void IndexPlan::registerInApplication(const Collection &collection)
{
    ApplicationPlan &plan = applicationPlan();
    const QMutexLocker lock(&plan.mutex);
    auto it = std::find_if(plan.collections.begin(), plan.collections.end(), [&](const Collection &c) { return c.id == collection.id; });
    if (it == plan.collections.end()) {
        plan.collections.push_back(Collection{collection.id, {}, {}});
        it = std::prev(plan.collections.end());
    }
    for (const QString &field : collection.fields) {
        if (!it->fields.contains(field))
            it->fields.append(field);
    }
    for (const Pair &pair : collection.pairs) {
        if (!it->pair(pair.filter, pair.sort, pair.match))
            it->pairs.push_back(pair);
    }
}

} // namespace cloud
