/*
 * Keeps the process's list of what each collection indexes and answers lookups in it.
 * Registrations are merged by collection id into one static plan; application() copies it, sorted,
 * into an IndexPlan whose fingerprint is a hash over its entries. Computed fields are held a
 * second time in a map under their own lock, so looking one up neither copies the plan nor waits
 * for its mutex. Registration takes the mutex first and the computed lock inside it.
 */
#include "cloud/documents/index_plan.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QReadWriteLock>

#include <map>

#include <algorithm>
#include <iterator>

namespace cloud {

// The match kind is part of a pair's identity: the same two fields may be declared once for
// equality and once for array elements.
const IndexPlan::Pair *IndexPlan::Collection::pair(const QString &filter, const QString &sort, Pair::Match match) const
{
    for (const Pair &p : pairs) {
        if (p.filter == filter && p.sort == sort && p.match == match)
            return &p;
    }
    return nullptr;
}

const IndexPlan::Computed *IndexPlan::Collection::computedField(const QString &field) const
{
    for (const Computed &c : computed) {
        if (c.field == field)
            return &c;
    }
    return nullptr;
}

IndexPlan::IndexPlan(std::vector<Collection> collections)
    : collections_(std::move(collections))
{
}

// The pointer goes into this plan, so the plan must be kept for as long as the entry is used;
// find() on a temporary from application() leaves it dangling after the statement.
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
        // The lengths are given because the markers hold zero bytes, at which a plain literal
        // would end. Collection a with field b feeds the bytes c 0 a 0 f 0 b.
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
        // Marked only when set, as above.
        for (const Computed &computed : c.computed) {
            hash.addData(QByteArrayView("\0k\0", 3));
            hash.addData(computed.field.toUtf8());
            hash.addData(QByteArrayView("\0", 1));
            // A function cannot be hashed, so the version string stands for it: new behaviour
            // under an old version leaves the fingerprint as it was.
            hash.addData(computed.version.toUtf8());
        }
        if (!c.textField.isEmpty()) {
            hash.addData(QByteArrayView("\0t\0", 3));
            hash.addData(c.textField.toUtf8());
        }
    }
    return hash.result().toHex();
}

namespace {

struct ApplicationPlan {
    QMutex mutex;
    std::vector<IndexPlan::Collection> collections;
    // The computed fields by collection id and name, for the queries' matching: registered
    // before the first store opens and only read afterwards, from any thread.
    QReadWriteLock computedLock;
    std::map<QString, std::map<QString, std::shared_ptr<const IndexPlan::Computed>>> computed;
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
        // push_back may have moved the entries, so the iterator is taken anew. The empty entry
        // then goes through the same merging as an old one, which also drops repeats within
        // `collection`.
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
    for (const Computed &computed : collection.computed) {
        Q_ASSERT(isComputedName(computed.field));
        // The first registration of a name wins; a later one with another version or function is
        // ignored, which keeps the list and the lookup map in step.
        if (it->computedField(computed.field))
            continue;
        it->computed.push_back(computed);
        const QWriteLocker computedLock(&plan.computedLock);
        plan.computed[collection.id][computed.field] = std::make_shared<const Computed>(computed);
    }
    // Here the last non-empty name wins, as an entry holds one text field.
    if (!collection.textField.isEmpty())
        it->textField = collection.textField;
}

std::optional<Value> IndexPlan::computeInApplication(const QString &collectionId, const QString &field, const MapValue &fields)
{
    std::shared_ptr<const Computed> computed;
    {
        ApplicationPlan &plan = applicationPlan();
        const QReadLocker lock(&plan.computedLock);
        const auto collection = plan.computed.find(collectionId);
        if (collection == plan.computed.end())
            return std::nullopt;
        const auto found = collection->second.find(field);
        if (found == collection->second.end())
            return std::nullopt;
        // Sharing ownership lets the lock go before the function runs, so a slow one holds up no
        // registration.
        computed = found->second;
    }
    return computed->compute(fields);
}

std::optional<QString> IndexPlan::textBody(const Value &value)
{
    // A separator inside a string would join two of them for a needle that holds it.
    const auto clean = [](QString text) { return text.replace(kTextSeparator, QLatin1Char(' ')); };
    if (value.isString())
        return clean(value.toString());
    if (!value.isArray())
        return std::nullopt;
    QString body;
    // Tells an array without strings from one whose strings are empty: [1] gives none, [""] an
    // empty body.
    bool any = false;
    for (const Value &item : value.toArray()) {
        if (!item.isString())
            continue;
        if (any)
            body += kTextSeparator;
        body += clean(item.toString());
        any = true;
    }
    return any ? std::optional<QString>(std::move(body)) : std::nullopt;
}

} // namespace cloud
