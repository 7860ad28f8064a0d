/*
 * Reads, watches and writes the tenant's user records. A single read and the live watch share one
 * path: a snapshot is mapped to users, run through two migrations and, if those changed something,
 * written back before the list is handed out. The watch queues its snapshots and handles them one
 * at a time; an error or a cancellation clears a shared alive flag that stops later emissions. The
 * remaining writes wait for the write guard and then address one user's document.
 */
#include "features/auth/repositories/firestore_user_repository.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/set_options.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/caught.h"
#include "core/utils/format_exception.h"
#include "core/utils/shown_copy_update.h"
#include "features/auth/utils/user_manager_permission_migration.h"
#include "features/auth/utils/user_root_migration.h"

#include <QDebug>

#include <deque>

namespace features::auth {

cloud::CollectionReference FirestoreUserRepository::collection()
{
    return FirestoreScope::active().usersCollection();
}

QCoro::Task<QList<AppUser>> FirestoreUserRepository::handleSnapshot(cloud::QuerySnapshot snapshot)
{
    if (snapshot.empty())
        co_return QList<AppUser>();
    QList<AppUser> users;
    for (const cloud::DocumentSnapshot &doc : snapshot.docs()) {
        cloud::MapValue data = doc.data();
        data[QString::fromLatin1(AppUser::kIdKey)] = doc.id();
        try {
            users.append(AppUser::fromFirestore(data));
        } catch (const FormatException &e) {
            // One damaged record must not keep the whole firm from signing in: the others still
            // sign in, and a manager can repair or remove it.
            qDebug().noquote() << "User record skipped: " + doc.id() + QStringLiteral(" (") + e.message() + QStringLiteral(")");
        }
    }
    // The order matters: the manager migration works on the output of the root migration. Records
    // skipped above are not in the list, so the write-back leaves them as they are stored.
    const auto [rootChanged, rooted] = UserRootMigration::apply(users);
    const auto [managersChanged, migrated] = UserManagerPermissionMigration::apply(rooted);
    if (!rootChanged && !managersChanged)
        co_return migrated;
    const cloud::CollectionReference users_ = collection();
    for (const AppUser &user : migrated) {
        // Merging keeps stored fields that toFirestore does not write. If a write fails part way,
        // the users before it stay repaired, and the next read runs both migrations again.
        auto writing = caught(users_.doc(user.id()).set(user.toFirestore(), cloud::SetOptions::merge()));
        const Caught<void> written = co_await std::move(writing);
        if (!written.error)
            continue;
        try {
            std::rethrow_exception(written.error);
        } catch (const cloud::BackEndException &e) {
            // Only a manager may repair other users' records; anyone else still gets the repaired
            // list, and the next manager who reads it stores it.
            if (e.code() != QLatin1String(cloud::codes::kPermissionDenied))
                throw;
            qDebug().noquote() << "User migration write-back refused; the repaired list is kept in memory.";
            break;
        }
    }
    co_return migrated;
}

QCoro::Task<QList<AppUser>> FirestoreUserRepository::getUsers()
{
    co_await FirebaseConnectivityGuard::requireAccess();
    cloud::QuerySnapshot snapshot = co_await collection().get();
    co_return co_await handleSnapshot(std::move(snapshot));
}

namespace {

// One live list: snapshots are handled strictly one after another, and a list is emitted only
// after its writes are done.
struct WatchState {
    // Cleared by a failure or by cancelling and never set again; work that resumes after a wait
    // tests it before calling back.
    bool alive = true;
    bool draining = false;
    std::deque<cloud::QuerySnapshot> pending;
    cloud::ListenerRegistration registration;
    UserRepository::UsersCallback onUsers;
    UserRepository::ErrorCallback onError;

    void fail(std::exception_ptr error)
    {
        // A second error, or one that arrives after cancelling, is dropped, so onError is called
        // at most once.
        if (!alive)
            return;
        alive = false;
        registration.remove();
        if (onError)
            onError(error);
    }
};

} // namespace

UserWatch FirestoreUserRepository::watchUsers(UsersCallback onUsers, ErrorCallback onError)
{
    auto state = std::make_shared<WatchState>();
    state->onUsers = std::move(onUsers);
    state->onError = std::move(onError);

    // State is passed as an argument, not captured: a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, which may be gone when the coroutine
    // resumes. The coroutine lambdas below do the same.
    auto drain = [](std::shared_ptr<WatchState> state) -> QCoro::Task<void> {
        // handleSnapshot can write to the very collection being watched, so a snapshot may arrive
        // during its wait. If snapshot 2 arrives while 1 is being handled, its drain call returns
        // here and the running loop takes 2 afterwards, which keeps the order.
        if (state->draining)
            co_return;
        state->draining = true;
        while (state->alive && !state->pending.empty()) {
            cloud::QuerySnapshot next = std::move(state->pending.front());
            state->pending.pop_front();
            // The listener's own failure ends the watch as a read's would.
            auto handling = caught([](std::shared_ptr<WatchState> state, cloud::QuerySnapshot next) -> QCoro::Task<void> {
                const QList<AppUser> users = co_await handleSnapshot(std::move(next));
                if (state->alive && state->onUsers)
                    state->onUsers(users);
            }(state, std::move(next)));
            const Caught<void> handled = co_await std::move(handling);
            if (handled.error)
                state->fail(handled.error);
        }
        state->draining = false;
    };

    [](std::shared_ptr<WatchState> state, decltype(drain) drain) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await FirebaseConnectivityGuard::requireAccess();
            // The watch was cancelled while the guard was waiting; going on would add a listener
            // that the cancellation can no longer remove.
            if (!state->alive)
                co_return;
            // The listener keeps the watch alive until it is cancelled or fails.
            state->registration = collection().addSnapshotListener(
                [state, drain](const cloud::QuerySnapshot &snapshot) {
                    if (state->alive) {
                        state->pending.push_back(snapshot);
                        drain(state);
                    }
                },
                [state](const cloud::BackEndException &error) { state->fail(std::make_exception_ptr(error)); });
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        state->fail(failure);
    }(state, drain);

    // Cancelling reports nothing. A snapshot already being handled may still finish its
    // write-back, but its list is not emitted.
    return UserWatch([state] {
        state->alive = false;
        state->registration.remove();
        state->pending.clear();
    });
}

QCoro::Task<void> FirestoreUserRepository::addUser(AppUser user)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // Without merge options this replaces a document already stored under the same id, unlike
    // updateUser, which leaves fields missing from its map untouched.
    co_await collection().doc(user.id()).set(user.toFirestore());
}

QCoro::Task<void> FirestoreUserRepository::updateUser(AppUser user)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    co_await collection().doc(user.id()).set(user.toFirestore(), cloud::SetOptions::merge());
}

QCoro::Task<AppUser> FirestoreUserRepository::updateUserFrom(AppUser shown, AppUser edited)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const QString id = edited.id();
    const auto withId = [id](cloud::MapValue fields) {
        fields[QStringLiteral("id")] = cloud::Value(id);
        return fields;
    };
    const core::FirestorePathResolver paths = FirestoreScope::active();
    // The last member brings a stored map into the form of the shown and edited ones by passing it
    // through AppUser, so all three are toFirestore output. The path's id is filled in first,
    // replacing whatever the stored fields hold.
    core::ShownCopyUpdate::Edit edit{paths.usersCollection().doc(id), shown.toFirestore(), edited.toFirestore(), {},
                                     [withId](const cloud::MapValue &stored) { return AppUser::fromFirestore(withId(stored)).toFirestore(); }};
    QCoro::Task<cloud::MapValue> writing = core::ShownCopyUpdate::write(paths.firestore(), std::move(edit));
    const cloud::MapValue stored = co_await std::move(writing);
    co_return AppUser::fromFirestore(withId(stored));
}

QCoro::Task<void> FirestoreUserRepository::deleteUser(QString userId)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    co_await collection().doc(userId).deleteDocument();
}

QCoro::Task<void> FirestoreUserRepository::clearMustChangePassword(QString userId)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // Only this one field is sent, so the merge cannot overwrite other changes to the record with
    // an older copy.
    cloud::MapValue cleared;
    cleared.emplace(QString::fromLatin1("mustChangePassword"), cloud::Value(false));
    co_await collection().doc(userId).set(cleared, cloud::SetOptions::merge());
}

} // namespace features::auth
