/*
 * Records which announcements a user has opened and streams the set of their ids. Both methods
 * first ask for the active tenant's paths: without one the write is skipped and the stream gives a
 * single empty set. A stream's callbacks and its subscription share one heap state, so cancelling
 * through the handle silences them.
 */
#include "features/announcements/services/announcement_read_service.h"

#include "cloud/documents/field_value.h"
#include "core/firebase/firestore_scope.h"

#include <QTimer>

#include <memory>

namespace features::announcements {

const AnnouncementReadService &AnnouncementReadService::instance()
{
    static const AnnouncementReadService service;
    return service;
}

// The ids are taken by value because the coroutine can suspend at the write and outlive the
// caller's strings. A second call for the same pair replaces the receipt, so "readAt" then holds
// the later time.
QCoro::Task<void> AnnouncementReadService::markRead(QString announcementId, QString uid) const
{
    const std::optional<core::FirestorePathResolver> paths = core::FirestoreScope::tryActive();
    if (!paths)
        co_return;
    cloud::MapValue receipt;
    receipt[QStringLiteral("announcementId")] = cloud::Value(announcementId);
    receipt[QStringLiteral("readAt")] = cloud::FieldValue::serverTimestamp();
    co_await paths->announcementReadDocument(uid, announcementId).set(std::move(receipt));
}

AnnouncementSubscription AnnouncementReadService::streamReadAnnouncementIds(const QString &uid, ReadIdsCallback onNext,
                                                                            ErrorCallback onError) const
{
    struct State {
        bool alive = true;
        cloud::ListenerRegistration registration;
    };
    auto state = std::make_shared<State>();
    const AnnouncementSubscription subscription([state] {
        // The flag drops before the listener is removed, so a callback that still arrives during
        // or after the removal does nothing.
        state->alive = false;
        state->registration.remove();
    });
    const std::optional<core::FirestorePathResolver> paths = core::FirestoreScope::tryActive();
    if (!paths) {
        // Deferred to the event loop so the caller already holds the subscription, and can still
        // cancel it, before the value comes.
        QTimer::singleShot(0, [state, onNext] {
            if (state->alive && onNext)
                onNext({});
            state->alive = false;
        });
        return subscription;
    }
    state->registration = paths->announcementReadsCollection(uid).addSnapshotListener(
        [state, onNext](const cloud::QuerySnapshot &snapshot) {
            if (!state->alive)
                return;
            // Each snapshot rebuilds the whole set from the document ids; the receipts' fields are
            // not read.
            QSet<QString> ids;
            for (const cloud::DocumentSnapshot &document : snapshot.docs())
                ids.insert(document.id());
            if (onNext)
                onNext(ids);
        },
        [state, onError](const cloud::BackEndException &error) {
            if (state->alive && onError)
                onError(std::make_exception_ptr(error));
        });
    return subscription;
}

} // namespace features::announcements
