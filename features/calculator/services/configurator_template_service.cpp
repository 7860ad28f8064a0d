/*
 * Watches, creates and deletes the tenant's configurator templates in the document store. A watch
 * shares one state between the listener's callbacks and the handle given to the caller, and its
 * alive flag decides whether a callback may still be delivered. Creation counts first, then
 * commits in a transaction under an id taken from the geometry, so the same geometry always meets
 * the same document. Both writing calls pass the connectivity guard before they touch the store.
 */
#include "features/calculator/services/configurator_template_service.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_store.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/caught.h"
#include "features/calculator/calculator_errors.h"

#include <QDebug>
#include <QTimer>

namespace features::calculator {

// The function sits behind a shared pointer so that copies of a handle cancel the same watch, and
// only once between them.
ConfiguratorTemplateSubscription::ConfiguratorTemplateSubscription(std::function<void()> cancel)
    : cancel_(std::make_shared<std::function<void()>>(std::move(cancel)))
{
}

void ConfiguratorTemplateSubscription::cancel()
{
    // A default-made handle has no pointer and a used one holds an empty function; cancelling
    // either does nothing.
    if (cancel_ && *cancel_) {
        // Moved out and cleared before the call, so a cancel() made from inside the function finds
        // nothing left to run.
        const std::function<void()> cancel = std::move(*cancel_);
        *cancel_ = nullptr;
        cancel();
    }
}

namespace {

// Kept alive by the callbacks and the handle together. Once alive is false, neither onList nor
// onError is called from a later event.
struct WatchState {
    bool alive = true;
    cloud::ListenerRegistration registration;
    ConfiguratorTemplateService::ListCallback onList;
    ConfiguratorTemplateService::ErrorCallback onError;
};

// Where one creation writes.
struct CreateTarget {
    cloud::CollectionReference collection;
    cloud::DocumentReference document;
    cloud::MapValue data;
};

// The query stops at the limit, so the result never exceeds it: with a limit of 50, a larger
// collection still counts as 50. Callers can therefore only ask whether the limit is reached.
QCoro::Task<int> countUpToLimit(std::shared_ptr<CreateTarget> target)
{
    const auto snapshot = std::make_shared<cloud::QuerySnapshot>(co_await target->collection.limit(ConfiguratorTemplate::kMaxTemplates).get());
    co_return snapshot->size();
}

// Reads the document inside the transaction, so a document created by someone else is noticed and
// not overwritten. The duplicate is thrown before the write is staged.
QCoro::Task<void> stageCreate(cloud::Transaction &transaction, std::shared_ptr<CreateTarget> target)
{
    const auto existing = std::make_shared<cloud::DocumentSnapshot>(co_await transaction.get(target->document));
    if (existing->exists())
        throw ConfiguratorTemplateException(ConfiguratorTemplateFailure::duplicate);
    transaction.set(target->document, target->data);
}

QCoro::Task<void> commitCreate(std::shared_ptr<CreateTarget> target)
{
    const auto firestore = std::make_shared<cloud::DocumentStore>(FirebaseService::instance().firestore());
    co_await firestore->runTransaction<void>([target](cloud::Transaction &transaction) -> QCoro::Task<void> {
        co_await stageCreate(transaction, target);
    });
}

// Rethrows the stored error to learn its type; an error that is not a back-end exception counts as
// no limit refusal.
bool refusedForTheLimit(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        return e.code() == QLatin1String(cloud::codes::kResourceExhausted);
    } catch (...) {
    }
    return false;
}

} // namespace

QList<ConfiguratorTemplate> ConfiguratorTemplateService::templatesOf(const cloud::QuerySnapshot &snapshot)
{
    QList<ConfiguratorTemplate> templates;
    templates.reserve(snapshot.size());
    for (const cloud::DocumentSnapshot &doc : snapshot.docs()) {
        try {
            // Caught per document, so one unreadable template costs only its own entry.
            templates.append(ConfiguratorTemplate::fromFirestore(doc.data(), doc.id()));
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Configurator template %1 skipped: %2").arg(doc.id(), QString::fromUtf8(e.what()));
        }
    }
    return templates;
}

ConfiguratorTemplateSubscription ConfiguratorTemplateService::watch(ListCallback onList, ErrorCallback onError) const
{
    auto state = std::make_shared<WatchState>();
    state->onList = std::move(onList);
    state->onError = std::move(onError);
    const std::optional<FirestorePathResolver> scope = FirestoreScope::tryActive();
    if (!scope) {
        // Delivered from the event loop, as a listener's first list is, so the caller has its
        // handle before the list arrives.
        QTimer::singleShot(0, [state] {
            // The caller may have cancelled between the call to watch() and this turn of the event
            // loop.
            if (state->alive && state->onList)
                state->onList({});
        });
    } else {
        state->registration = scope->configuratorTemplatesCollection().addSnapshotListener(
            [state](const cloud::QuerySnapshot &snapshot) {
                if (state->alive && state->onList)
                    state->onList(templatesOf(snapshot));
            },
            [state](const cloud::BackEndException &error) {
                if (!state->alive)
                    return;
                // Cleared before onError runs, so no list can follow the error, even if the
                // callback re-enters the event loop.
                state->alive = false;
                if (state->onError)
                    state->onError(std::make_exception_ptr(error));
            });
    }
    return ConfiguratorTemplateSubscription([state] {
        // The flag goes down first, so a callback that still arrives during or after the removal
        // is dropped.
        state->alive = false;
        state->registration.remove();
    });
}

QCoro::Task<void> ConfiguratorTemplateService::create(ConfiguratorTemplate value, QString userId) const
{
    co_await FirebaseConnectivityGuard::requireAccess();
    // On the heap: GCC 12 mislays class objects held directly in coroutine frames across awaits.
    const auto target = std::make_shared<CreateTarget>(CreateTarget{FirestoreScope::active().configuratorTemplatesCollection(), {}, {}});
    // Turns away a full collection before any transaction starts. Because it comes first, a
    // geometry already stored is reported as limitReached, not duplicate, when the collection is
    // full.
    const int stored = co_await countUpToLimit(target);
    if (stored >= ConfiguratorTemplate::kMaxTemplates)
        throw ConfiguratorTemplateException(ConfiguratorTemplateFailure::limitReached);

    target->document = target->collection.doc(value.geometryIdValue());
    target->data = value.toCreateFirestore(userId);
    // The back end counts the collection again inside the commit, so two creations racing past
    // the count above cannot both land: the later one is refused as "resource-exhausted".
    const Caught<void> committed = co_await caught(commitCreate(target));
    if (!committed.error)
        co_return;
    if (refusedForTheLimit(committed.error)) {
        // The store also answers "resource-exhausted" when its disk is full; only a full
        // collection is the firm's limit.
        const int nowStored = co_await countUpToLimit(target);
        if (nowStored >= ConfiguratorTemplate::kMaxTemplates)
            throw ConfiguratorTemplateException(ConfiguratorTemplateFailure::limitReached);
    }
    // Passes on everything else unchanged, including the duplicate thrown inside the transaction.
    std::rethrow_exception(committed.error);
}

QCoro::Task<void> ConfiguratorTemplateService::deleteTemplate(ConfiguratorTemplate value) const
{
    co_await FirebaseConnectivityGuard::requireAccess();
    // An empty id would name a fresh random document; a template without one is not stored.
    FirestorePathResolver::validateSegment(QStringLiteral("id"), value.id);
    co_await FirestoreScope::active().configuratorTemplatesCollection().doc(value.id).deleteDocument();
}

} // namespace features::calculator
