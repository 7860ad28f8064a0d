/*
 * Splits a list of ids into queries, listens to them together and hands over their joined
 * documents. start() launches a coroutine that waits for the connectivity guard and registers one
 * listener per group. Each answer reaches take(), which fills that group's slot; an error from the
 * guard or a listener reaches fail(). Listeners hold weak pointers, so once they are registered
 * the watch lives as long as its owner's shared pointer.
 */
#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query.h"
#include "cloud/documents/query_snapshot.h"
#include "core/services/firebase_connectivity_guard.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace core {

// The documents that belong to a list's loaded records (their badges: an offer's discount
// requests, an order's revisions), live: one query per group of ids, each group as large as an
// "in" filter takes, so what is read grows with the list on screen and never with the firm.
// `onDocuments` gets every document of every group once all have answered, and again after each
// change; the first failure ends the watch. No ids: one empty answer.
class IdGroupWatch {
public:
    using Documents = std::function<void(const std::vector<cloud::DocumentSnapshot> &)>;
    using Failed = std::function<void(std::exception_ptr)>;
    using MakeQuery = std::function<cloud::Query(const cloud::ArrayValue &ids)>;

    static std::shared_ptr<IdGroupWatch> start(QStringList ids, MakeQuery makeQuery, Documents onDocuments, Failed onFailed)
    {
        std::shared_ptr<IdGroupWatch> watch(new IdGroupWatch(std::move(onDocuments), std::move(onFailed)));
        admitAndListen(watch, std::move(ids), std::move(makeQuery));
        return watch;
    }
    ~IdGroupWatch() { stop(); }

    bool active() const { return active_; }
    void stop()
    {
        // Cleared before the listeners go, so an answer already on its way is dropped by take() or
        // fail().
        active_ = false;
        for (cloud::ListenerRegistration &registration : registrations_)
            registration.remove();
        registrations_.clear();
    }

private:
    IdGroupWatch(Documents onDocuments, Failed onFailed)
        : onDocuments_(std::move(onDocuments))
        , onFailed_(std::move(onFailed))
    {
    }

    // Owns the watch until it returns: while the guard is pending only stop() cancels, not letting
    // go of the pointer.
    static QCoro::Task<void> admitAndListen(std::shared_ptr<IdGroupWatch> watch, QStringList ids, MakeQuery makeQuery)
    {
        std::exception_ptr blocked;
        try {
            co_await FirebaseConnectivityGuard::requireAccess();
        } catch (...) {
            blocked = std::current_exception();
        }
        // Stopped during the wait: neither callback runs, even if the guard refused.
        if (!watch->active_)
            co_return;
        if (blocked) {
            watch->fail(blocked);
            co_return;
        }
        // An id in two groups would have its documents delivered twice.
        ids.removeDuplicates();
        if (ids.isEmpty()) {
            if (watch->onDocuments_)
                watch->onDocuments_({});
            co_return;
        }
        const std::weak_ptr<IdGroupWatch> weak = watch;
        // Were the limit 30, 70 ids would give groups of 30, 30 and 10, as mid() clips the last.
        for (qsizetype start = 0; start < ids.size(); start += cloud::documents::kMaxDisjunctionValues) {
            cloud::ArrayValue group;
            for (const QString &id : ids.mid(start, cloud::documents::kMaxDisjunctionValues))
                group.emplace_back(id);
            // An index stays valid when groups_ grows and moves its elements; a reference would
            // not.
            const size_t index = watch->groups_.size();
            watch->groups_.emplace_back();
            watch->registrations_.push_back(makeQuery(group).addSnapshotListener(
                [weak, index](const cloud::QuerySnapshot &snapshot) {
                    if (const std::shared_ptr<IdGroupWatch> self = weak.lock())
                        self->take(index, snapshot);
                },
                [weak](const cloud::BackEndException &error) {
                    if (const std::shared_ptr<IdGroupWatch> self = weak.lock())
                        self->fail(std::make_exception_ptr(error));
                }));
        }
    }

    void take(size_t index, const cloud::QuerySnapshot &snapshot)
    {
        if (!active_)
            return;
        // Replaces the group's whole content, so documents gone from the snapshot vanish from the
        // next delivery.
        groups_[index] = Group{true, snapshot.docs()};
        std::vector<cloud::DocumentSnapshot> all;
        for (const Group &group : groups_) {
            // With three groups, the first two answers deliver nothing; the third delivers all, in
            // group order rather than order of arrival.
            if (!group.answered)
                return;
            all.insert(all.end(), group.documents.begin(), group.documents.end());
        }
        if (onDocuments_)
            onDocuments_(all);
    }

    void fail(std::exception_ptr error)
    {
        if (!active_)
            return;
        // Stopping first makes a second group's failure return early, so onFailed_ runs at most
        // once.
        stop();
        if (onFailed_)
            onFailed_(error);
    }

    struct Group {
        // Tells a group that matched no documents from one still waiting.
        bool answered = false;
        std::vector<cloud::DocumentSnapshot> documents;
    };

    Documents onDocuments_;
    Failed onFailed_;
    std::vector<Group> groups_;
    std::vector<cloud::ListenerRegistration> registrations_;
    bool active_ = true;
};

} // namespace core
