#pragma once

#include "cloud/documents/document_change.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace core {

// A list the screens show, made of the records of one or more live queries (a member's own
// records and the ones granted to it), kept up to date from the queries' change lists: a change
// to one record decodes that record and moves it in the sorted list, instead of decoding and
// sorting every record of the firm again.
//
// Where a record is in several queries, the first query's copy is the one listed. A document
// that does not read as a record (`read` gives none) is left out, and in the first query still
// hides the other queries' copies, as a list merged afresh does. The list is the one `sort`
// gives of every admitted record, `before` being that sort's order.
template<typename T>
class LiveList {
public:
    using Read = std::function<std::optional<T>(const cloud::DocumentSnapshot &)>;
    using Admit = std::function<bool(const T &)>;
    using Before = std::function<bool(const T &, const T &)>;
    using Sort = std::function<QList<T>(QList<T>)>;
    using Id = std::function<QString(const T &)>;

    LiveList(int queries, Read read, Id id, Admit admit, Before before, Sort sort)
        : queries_(size_t(queries))
        , read_(std::move(read))
        , id_(std::move(id))
        , admit_(std::move(admit))
        , before_(std::move(before))
        , sort_(std::move(sort))
    {
    }

    // Takes the latest snapshot of query `query`.
    void take(int query, const cloud::QuerySnapshot &snapshot)
    {
        Query &q = queries_[size_t(query)];
        QSet<QString> changed;
        bool whole = !q.answered;
        if (!whole) {
            for (const cloud::DocumentChange &change : snapshot.docChanges()) {
                const QString id = change.document().id();
                changed.insert(id);
                if (change.type() == cloud::DocumentChange::Type::Removed)
                    q.records.remove(id);
                else
                    q.records.insert(id, read_(change.document()));
            }
            // A change list that does not add up to the snapshot is not trusted: read it whole.
            whole = q.records.size() != qsizetype(snapshot.docs().size());
        }
        if (whole) {
            q.records.clear();
            for (const cloud::DocumentSnapshot &doc : snapshot.docs())
                q.records.insert(doc.id(), read_(doc));
        }
        q.answered = true;
        lastChanged_.reset();
        if (!ready())
            return;
        if (whole || !listed_ || qsizetype(changed.size()) > std::max<qsizetype>(16, list_.size() / 16)) {
            rebuild();
        } else {
            update(changed);
            lastChanged_ = std::move(changed);
        }
    }

    // Whether every query answered at least once.
    bool ready() const
    {
        return std::all_of(queries_.begin(), queries_.end(), [](const Query &q) { return q.answered; });
    }

    const QList<T> &list() const { return list_; }
    // The ids of the only records in which the list may differ from the list before the last
    // `take`; none when it was built afresh (or is not ready), and any record may differ.
    const std::optional<QSet<QString>> &lastChanged() const { return lastChanged_; }

private:
    struct Query {
        bool answered = false;
        // By document id; none for a document that does not read as a record.
        QHash<QString, std::optional<T>> records;
    };

    // The record listed under `id`, if any query holds one.
    const std::optional<T> *merged(const QString &id) const
    {
        for (const Query &q : queries_) {
            const auto it = q.records.constFind(id);
            if (it != q.records.constEnd())
                return &*it;
        }
        return nullptr;
    }

    void rebuild()
    {
        QList<T> all;
        QSet<QString> seen;
        for (const Query &q : queries_) {
            for (auto it = q.records.constBegin(); it != q.records.constEnd(); ++it) {
                if (seen.contains(it.key()))
                    continue;
                seen.insert(it.key());
                if (*it && admit_(**it))
                    all.append(**it);
            }
        }
        list_ = sort_(std::move(all));
        listed_ = true;
    }

    void update(const QSet<QString> &changed)
    {
        list_.removeIf([&](const T &record) { return changed.contains(id_(record)); });
        for (const QString &id : changed) {
            const std::optional<T> *record = merged(id);
            if (!record || !*record || !admit_(**record))
                continue;
            const auto at = std::upper_bound(list_.begin(), list_.end(), **record, before_);
            list_.insert(at, **record);
        }
    }

    std::vector<Query> queries_;
    Read read_;
    Id id_;
    Admit admit_;
    Before before_;
    Sort sort_;
    QList<T> list_;
    bool listed_ = false;
    std::optional<QSet<QString>> lastChanged_;
};

} // namespace core
