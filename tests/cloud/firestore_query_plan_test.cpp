// Whatever plan the store picks for a query (a filter's index rows, the sort key's index, a
// remembered or stale count of matches), the result must be exactly what a plain filter and sort
// over every document gives.
#include "tests/cloud/store_test_support.h"

#include <QMap>

#include <algorithm>
#include <random>

using namespace cloud;
using namespace storetest;
using Op = Query::Operator;

namespace {

struct Doc {
    QString status;
    int owner = 0;
    QStringList tags;
    // Empty means the field is left out of the stored document, not written as null.
    std::optional<int> createdAt;
};

// One random query and the same question answered by brute force.
struct Probe {
    // randomProbe() casts a number from 0 to 3 to this, so a filter added here needs that range
    // widened, and a case in both apply() and admits().
    enum class Filter { StatusEquals, TagContains, StatusIn, OwnerAndStatus };
    Filter filter = Filter::StatusEquals;
    QString value;
    QString second;
    int owner = 0;
    std::optional<int> createdFrom; // createdAt >= createdFrom
    bool ordered = true;
    bool descending = false;
    std::optional<int> limit;
    bool toLast = false;

    // Builds the store's query. It has to ask the same question that admits() and expected()
    // answer, so a change to one belongs in the others.
    Query apply(Query q) const
    {
        switch (filter) {
        case Filter::StatusEquals:
            q = q.whereEqualTo(QStringLiteral("status"), value);
            break;
        case Filter::TagContains:
            q = q.whereArrayContains(QStringLiteral("tags"), value);
            break;
        case Filter::StatusIn:
            q = q.whereIn(QStringLiteral("status"), ArrayValue{value, second});
            break;
        case Filter::OwnerAndStatus:
            q = q.whereEqualTo(QStringLiteral("owner"), owner).whereEqualTo(QStringLiteral("status"), value);
            break;
        }
        if (createdFrom)
            q = q.whereGreaterThanOrEqualTo(QStringLiteral("createdAt"), *createdFrom);
        if (ordered)
            q = q.orderBy(QStringLiteral("createdAt"), descending ? Query::Direction::Descending : Query::Direction::Ascending);
        if (limit)
            q = toLast ? q.limitToLast(*limit) : q.limit(*limit);
        return q;
    }

    bool admits(const Doc &d) const
    {
        bool ok = false;
        switch (filter) {
        case Filter::StatusEquals:
            ok = d.status == value;
            break;
        case Filter::TagContains:
            ok = d.tags.contains(value);
            break;
        case Filter::StatusIn:
            ok = d.status == value || d.status == second;
            break;
        case Filter::OwnerAndStatus:
            ok = d.owner == owner && d.status == value;
            break;
        }
        // A missing createdAt fails the range even for createdFrom 0: absence is not a small
        // value.
        if (createdFrom && (!d.createdAt || *d.createdAt < *createdFrom))
            return false;
        // Sorting on a field drops the documents that lack it, whatever the filter says.
        if (ordered && !d.createdAt)
            return false;
        return ok;
    }

    // Answers the probe from the model: keeps what admits() lets through, sorts it, and cuts to
    // the limit last, since a cut before the sort would keep the wrong documents.
    QStringList expected(const QMap<QString, Doc> &docs) const
    {
        std::vector<std::pair<QString, const Doc *>> hits;
        for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
            if (admits(it.value()))
                hits.emplace_back(it.key(), &it.value());
        }
        // The sort key, then the document id in the same direction.
        const bool byCreated = ordered || createdFrom.has_value();
        // The sort reads createdAt without checking it, which holds because admits() has already
        // refused documents without one whenever byCreated is true.
        std::sort(hits.begin(), hits.end(), [&](const auto &a, const auto &b) {
            if (byCreated && *a.second->createdAt != *b.second->createdAt)
                return descending ? *a.second->createdAt > *b.second->createdAt : *a.second->createdAt < *b.second->createdAt;
            // Equal times fall back to the id: with two documents at 7, descending gives d00002
            // before d00001.
            return descending && ordered ? a.first > b.first : a.first < b.first;
        });
        QStringList ids;
        for (const auto &h : hits)
            ids.append(h.first);
        // The last ones keep the sorted order: of five hits with a limit of 2, mid(3) gives the
        // fourth and fifth, not reversed.
        if (limit && ids.size() > *limit)
            ids = toLast ? ids.mid(ids.size() - *limit) : ids.mid(0, *limit);
        return ids;
    }
};

// Keeps the store and model_ side by side: write() changes both, and compareQueries() asks both
// the same random questions.
class FirestoreQueryPlans : public StoreFixture {
protected:
    CollectionReference items() { return db().collection(QStringLiteral("plans/p1/items")); }

    MapValue fieldsOf(const Doc &d)
    {
        ArrayValue tags;
        for (const QString &t : d.tags)
            tags.push_back(t);
        MapValue m{{"status", d.status}, {"owner", d.owner}, {"tags", tags}};
        if (d.createdAt)
            m.emplace(QStringLiteral("createdAt"), *d.createdAt);
        return m;
    }

    // Picks a status by weight: the draw is reduced by each weight it passes until it falls inside
    // one. With 85, 10, 4, 1 a draw of 90 passes the 85, becomes 5 and lands in the 10, "some".
    Doc randomDoc(const std::vector<std::pair<QString, int>> &statusWeights)
    {
        Doc d;
        int total = 0;
        for (const auto &w : statusWeights)
            total += w.second;
        int pick = std::uniform_int_distribution<int>(0, total - 1)(rng_);
        for (const auto &w : statusWeights) {
            if (pick < w.second) {
                d.status = w.first;
                break;
            }
            pick -= w.second;
        }
        d.owner = std::uniform_int_distribution<int>(0, 9)(rng_);
        const int tagCount = std::uniform_int_distribution<int>(0, 3)(rng_);
        for (int i = 0; i < tagCount; ++i) {
            // Tags run from t0 to t5, and a repeated draw is dropped, so a document may end with
            // fewer tags than tagCount.
            const QString tag = QStringLiteral("t%1").arg(std::uniform_int_distribution<int>(0, 5)(rng_));
            if (!d.tags.contains(tag))
                d.tags.append(tag);
        }
        // Few distinct times, so ties on the sort key are common; some documents have none.
        if (std::uniform_int_distribution<int>(0, 19)(rng_) != 0)
            d.createdAt = std::uniform_int_distribution<int>(0, 400)(rng_);
        return d;
    }

    // Writes (or deletes, when `doc` is empty) in batches of at most 400.
    void write(const std::vector<std::pair<QString, std::optional<Doc>>> &changes)
    {
        for (size_t start = 0; start < changes.size(); start += 400) {
            WriteBatch batch = db().batch();
            for (size_t i = start; i < std::min(changes.size(), start + 400); ++i) {
                const auto &[id, doc] = changes[i];
                if (doc) {
                    batch.set(items().doc(id), fieldsOf(*doc));
                    model_[id] = *doc;
                } else {
                    batch.deleteDocument(items().doc(id));
                    model_.remove(id);
                }
            }
            succeed(batch.commit());
        }
    }

    // Draws the parts in a fixed order from rng_; an added or moved draw changes the probes and
    // documents that follow it.
    Probe randomProbe()
    {
        // "absent" is in neither set of weights, so some probes match nothing.
        static const QStringList statuses = {QStringLiteral("common"), QStringLiteral("some"), QStringLiteral("few"), QStringLiteral("rare"),
                                             QStringLiteral("absent")};
        const auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); };
        Probe p;
        p.filter = Probe::Filter(any(4));
        // any(7) reaches t6, a tag no document has.
        p.value = p.filter == Probe::Filter::TagContains ? QStringLiteral("t%1").arg(any(7)) : statuses[any(statuses.size())];
        p.second = statuses[any(statuses.size())];
        p.owner = any(10);
        if (any(4) == 0)
            p.createdFrom = any(400);
        // A probe with a range is always ordered; the rest are in four cases of five.
        p.ordered = p.createdFrom || any(5) != 0;
        p.descending = p.ordered && any(2) == 0;
        if (any(5) != 0)
            p.limit = 1 + any(60);
        // limitToLast() needs an order, so unordered probes take their limit from the front.
        p.toLast = p.limit && p.ordered && any(4) == 0;
        return p;
    }

    void compareQueries(int count, const char *round)
    {
        for (int i = 0; i < count; ++i) {
            const Probe p = randomProbe();
            QStringList got;
            const QuerySnapshot snapshot = value(p.apply(items()).get());
            for (const DocumentSnapshot &doc : snapshot.docs())
                got.append(doc.id());
            const QStringList want = p.expected(model_);
            // Ids are compared in sequence, so a wrong order fails as well as a wrong set. The
            // first mismatch ends the round.
            ASSERT_EQ(got, want) << round << " query " << i << " filter " << int(p.filter) << " value " << p.value.toStdString()
                                 << " limit " << p.limit.value_or(-1) << (p.toLast ? " last" : "") << (p.descending ? " desc" : "");
        }
    }

    // A fixed seed, so a failure can be run again with the same documents and probes.
    std::mt19937 rng_{20261215};
    // Sorted by id, so the walk in the second round meets documents, and spends draws, in a
    // repeatable order.
    QMap<QString, Doc> model_;
};

} // namespace

TEST_F(FirestoreQueryPlans, EveryPlanGivesTheBruteForceResultAsSelectivityShifts)
{
    // "common" has more matches than a filter may have to drive a page; the others far fewer.
    const std::vector<std::pair<QString, int>> initial = {{"common", 85}, {"some", 10}, {"few", 4}, {"rare", 1}};
    std::vector<std::pair<QString, std::optional<Doc>>> changes;
    // Padded to five digits so that ids sort as text in the order of their numbers. About 2210 of
    // the 2600 come out "common".
    for (int i = 0; i < 2600; ++i)
        changes.emplace_back(QStringLiteral("d%1").arg(i, 5, 10, QLatin1Char('0')), randomDoc(initial));
    write(changes);
    compareQueries(250, "initial");

    // "some" grows past the limit and "common" shrinks below it while the remembered counts still
    // tell the old story; deletes and new documents on top.
    const std::vector<std::pair<QString, int>> shifted = {{"common", 5}, {"some", 90}, {"few", 4}, {"rare", 1}};
    changes.clear();
    // Collects the changes first and writes after the loop, because write() alters the model_
    // being walked here.
    for (auto it = model_.cbegin(); it != model_.cend(); ++it) {
        const int roll = std::uniform_int_distribution<int>(0, 19)(rng_);
        changes.emplace_back(it.key(), roll == 0 ? std::nullopt : std::optional<Doc>(randomDoc(shifted)));
    }
    for (int i = 0; i < 200; ++i)
        changes.emplace_back(QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0')), randomDoc(shifted));
    write(changes);
    compareQueries(250, "shifted");
}
