#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_change.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query.h"
#include "cloud/documents/query_snapshot.h"
#include "core/firebase/paged_watch.h"
#include "core/services/firebase_connectivity_guard.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace core {

// The records of one ordered query as a list shows them: the first page, then one page more each
// time the list asks, each page a live query of its own, so that the list holds what it loaded
// and no more, and a change anywhere in it shows at once (a new record at the top, a removed one,
// a changed one).
//
// A page is listened to as "the next `pageSize` after the last record shown". Once another page
// follows it, it must keep holding everything up to the record the next page starts after; a
// record inserted inside it pushes its last one out of its page size, and that record would fall
// between the two pages. So a page that no longer holds that record while it is full is listened
// to again as the whole range between its bounds, which new records can only widen. The last
// page needs no such care: the next one starts after whatever it holds last.
//
// `read` turns a document into a record (none for a document that does not read; it is left out);
// `before` is the list's order, which the query's order must give; `cursor` the values a query
// continues after (the query's order keys and the document id, as Query::startAfter takes them).
// Every delivery is the whole list with the ids it may differ in from the one before (none: any).
template<typename T>
class PagedLiveList : public std::enable_shared_from_this<PagedLiveList<T>> {
public:
    using Read = std::function<std::optional<T>(const cloud::DocumentSnapshot &)>;
    using Id = std::function<QString(const T &)>;
    using Before = std::function<bool(const T &, const T &)>;
    using Cursor = std::function<cloud::ArrayValue(const cloud::DocumentSnapshot &)>;
    struct Delivery {
        QList<T> list;
        std::optional<QSet<QString>> changed;
        // No record follows the last one listed.
        bool atEnd = false;
    };
    using Deliver = std::function<void(const Delivery &)>;
    using Fail = std::function<void(const cloud::BackEndException &)>;

    struct Setup {
        cloud::Query query;
        qint64 pageSize = 50;
        Read read;
        Id id;
        Before before;
        Cursor cursor;
        Deliver deliver;
        Fail fail;
    };

    static std::shared_ptr<PagedLiveList> create(Setup setup) { return std::shared_ptr<PagedLiveList>(new PagedLiveList(std::move(setup))); }
    ~PagedLiveList() { stop(); }

    // Listens to the first page.
    void start()
    {
        if (!active_ || !pages_.empty())
            return;
        pages_.emplace_back();
        listen(0, setup_.query.limit(setup_.pageSize), false);
    }

    // Listens to one page more; false when the list is at its end, a page is still on its way, or
    // the list ended.
    bool loadMore()
    {
        if (!active_ || pages_.empty() || !pages_.back().answered || atEnd())
            return false;
        Page &last = pages_.back();
        if (!last.lastDocument)
            return false;
        // The page just ended must go on holding everything up to here.
        last.through = *last.lastDocument;
        const cloud::DocumentSnapshot after = *last.lastDocument;
        pages_.emplace_back();
        pages_.back().after = after;
        listen(pages_.size() - 1, setup_.query.startAfter(setup_.cursor(after)).limit(setup_.pageSize), false);
        return true;
    }

    bool atEnd() const
    {
        return !pages_.empty() && pages_.back().answered && !pages_.back().ranged && pages_.back().size < setup_.pageSize;
    }
    bool loading() const { return !pages_.empty() && !pages_.back().answered; }
    bool active() const { return active_; }
    int pageCount() const { return int(pages_.size()); }

    void stop()
    {
        active_ = false;
        for (Page &page : pages_) {
            if (page.registration)
                page.registration->remove();
            page.registration.reset();
            if (page.replacement)
                page.replacement->remove();
            page.replacement.reset();
        }
    }

private:
    struct Page {
        std::optional<cloud::ListenerRegistration> registration;
        // The ranged listener that replaces the paged one, until it answers.
        std::optional<cloud::ListenerRegistration> replacement;
        // Which of the two answers: a later listener's token makes an earlier one's answers stale.
        int token = 0;
        int replacementToken = 0;
        // Starts after this document; none for the first page.
        std::optional<cloud::DocumentSnapshot> after;
        // Once another page follows: the last document it held then.
        std::optional<cloud::DocumentSnapshot> through;
        bool ranged = false;
        bool answered = false;
        int size = 0;
        std::optional<cloud::DocumentSnapshot> lastDocument;
        QStringList order;
        QHash<QString, std::optional<T>> records;
    };

    explicit PagedLiveList(Setup setup)
        : setup_(std::move(setup))
    {
    }

    void listen(size_t index, const cloud::Query &query, bool replacing)
    {
        Page &page = pages_[index];
        const int token = ++tokens_;
        const std::weak_ptr<PagedLiveList> weak = this->shared_from_this();
        cloud::ListenerRegistration registration = query.addSnapshotListener(
            [weak, index, token](const cloud::QuerySnapshot &snapshot) {
                if (const std::shared_ptr<PagedLiveList> self = weak.lock())
                    self->take(index, token, snapshot);
            },
            [weak](const cloud::BackEndException &error) {
                if (const std::shared_ptr<PagedLiveList> self = weak.lock())
                    self->failed(error);
            });
        if (replacing) {
            page.replacement = registration;
            page.replacementToken = token;
        } else {
            page.registration = registration;
            page.token = token;
        }
    }

    void take(size_t index, int token, const cloud::QuerySnapshot &snapshot)
    {
        if (!active_ || index >= pages_.size())
            return;
        Page &page = pages_[index];
        bool whole = !page.answered;
        if (token == page.replacementToken && page.replacement) {
            // The range answered: it is the page from now on.
            if (page.registration)
                page.registration->remove();
            page.registration = page.replacement;
            page.token = token;
            page.replacement.reset();
            page.replacementToken = 0;
            page.ranged = true;
            whole = true;
        } else if (token != page.token) {
            return;
        }

        QSet<QString> changed;
        if (!whole) {
            for (const cloud::DocumentChange &change : snapshot.docChanges()) {
                const QString id = change.document().id();
                changed.insert(id);
                if (change.type() == cloud::DocumentChange::Type::Removed)
                    page.records.remove(id);
                else
                    page.records.insert(id, setup_.read(change.document()));
            }
            whole = page.records.size() != qsizetype(snapshot.docs().size());
        }
        const bool first = !page.answered;
        if (whole) {
            for (const QString &id : std::as_const(page.order))
                changed.insert(id);
            page.records.clear();
            for (const cloud::DocumentSnapshot &doc : snapshot.docs()) {
                page.records.insert(doc.id(), setup_.read(doc));
                changed.insert(doc.id());
            }
        }
        page.order.clear();
        for (const cloud::DocumentSnapshot &doc : snapshot.docs())
            page.order.append(doc.id());
        page.size = int(snapshot.docs().size());
        page.lastDocument = snapshot.empty() ? std::nullopt : std::optional<cloud::DocumentSnapshot>(snapshot.docs().back());
        page.answered = true;

        // A full page that no longer holds the record the next page starts after has pushed
        // records out between the two: from now on it is listened to as its whole range.
        if (page.through && !page.ranged && !page.replacement && page.size >= setup_.pageSize && !page.order.contains(page.through->id())) {
            cloud::Query range = setup_.query;
            if (page.after)
                range = range.startAfter(setup_.cursor(*page.after));
            listen(index, range.endAt(setup_.cursor(*page.through)).limit(cloud::documents::kMaxQueryLimit), true);
        }
        // The first page is the first list; a later page's first answer adds only its records.
        publish(first && index == 0 ? std::nullopt : std::optional<QSet<QString>>(std::move(changed)));
    }

    void publish(std::optional<QSet<QString>> changed)
    {
        if (!active_ || pages_.empty() || !pages_.front().answered)
            return;
        QList<T> list;
        QSet<QString> seen;
        for (const Page &page : pages_) {
            if (!page.answered)
                break;
            for (const QString &id : page.order) {
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                const auto record = page.records.constFind(id);
                if (record != page.records.constEnd() && *record)
                    list.append(**record);
            }
        }
        // Pages follow one another in the query's order; a page refilled past its next one only
        // repeats that one's first records, which were skipped above.
        if (!std::is_sorted(list.begin(), list.end(), setup_.before))
            std::stable_sort(list.begin(), list.end(), setup_.before);
        if (setup_.deliver)
            setup_.deliver(Delivery{std::move(list), std::move(changed), atEnd()});
    }

    void failed(const cloud::BackEndException &error)
    {
        if (!active_)
            return;
        stop();
        if (setup_.fail)
            setup_.fail(error);
    }

    Setup setup_;
    std::vector<Page> pages_;
    int tokens_ = 0;
    bool active_ = true;
};

// A repository's paged list as a PagedWatch: the connectivity guard first (its block reaches
// `setup.fail`'s caller as `blocked`, and ends the watch); without a viewer one empty list; else
// the query `makeQuery` gives, read page by page. The watch ends with a query's failure too.
template<typename T>
PagedWatch startPagedWatch(typename PagedLiveList<T>::Setup setup, std::function<cloud::Query()> makeQuery, bool hasViewer,
                           std::function<void(std::exception_ptr)> blocked)
{
    struct State {
        std::shared_ptr<bool> active = std::make_shared<bool>(true);
        std::shared_ptr<PagedLiveList<T>> list;
    };
    auto state = std::make_shared<State>();
    [](std::shared_ptr<State> state, typename PagedLiveList<T>::Setup setup, std::function<cloud::Query()> makeQuery, bool hasViewer,
       std::function<void(std::exception_ptr)> blocked) -> QCoro::Task<void> {
        std::exception_ptr refused;
        try {
            co_await FirebaseConnectivityGuard::requireAccess();
        } catch (...) {
            refused = std::current_exception();
        }
        if (!*state->active)
            co_return;
        if (refused) {
            *state->active = false;
            if (blocked)
                blocked(refused);
            co_return;
        }
        if (!hasViewer) {
            *state->active = false;
            if (setup.deliver)
                setup.deliver(typename PagedLiveList<T>::Delivery{{}, std::nullopt, true});
            co_return;
        }
        const std::shared_ptr<bool> active = state->active;
        setup.query = makeQuery();
        setup.deliver = [active, deliver = std::move(setup.deliver)](const typename PagedLiveList<T>::Delivery &delivery) {
            if (*active && deliver)
                deliver(delivery);
        };
        setup.fail = [active, fail = std::move(setup.fail)](const cloud::BackEndException &error) {
            if (!*active)
                return;
            *active = false;
            if (fail)
                fail(error);
        };
        state->list = PagedLiveList<T>::create(std::move(setup));
        state->list->start();
    }(state, std::move(setup), std::move(makeQuery), hasViewer, std::move(blocked));
    return PagedWatch([state] { return state->list && state->list->loadMore(); },
                      [state] {
                          *state->active = false;
                          if (state->list)
                              state->list->stop();
                      },
                      state->active);
}

} // namespace core
