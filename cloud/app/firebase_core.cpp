/*
 * Creates, registers and deletes the named apps of a process. initializeApp picks the remote or
 * the embedded path by whether a server address is set, and enters the app in the registry only
 * when it is complete. Remote apps each get a connection that their three clients share; embedded
 * apps share one account store, the trigger registry and a single outbox sweep. The mutex guards
 * the registry, the persistence factory and the account store, and it is never held across a
 * co_await.
 */
#include "cloud/app/firebase_core.h"

#include "cloud/auth/account_mailer.h"
#include "cloud/auth/auth_persistence.h"
#include "cloud/auth/account_store.h"
#include "cloud/auth/firebase_auth.h"
#include "cloud/auth/run_on_worker.h"
#include "cloud/firebase_exception.h"
#include "cloud/firestore/firestore_client.h"
#include "cloud/firestore/sign_in_revocation.h"
#include "cloud/functions/embedded_callable_invoker.h"
#include "cloud/remote/backend_connection.h"
#include "cloud/remote/remote_callable_invoker.h"
#include "cloud/remote/remote_firestore_backend.h"
#include "cloud/storage_factory.h"

#include <QCoroFuture>
#include <QDebug>
#include <QUrl>

#include <utility>

namespace cloud {

namespace {

const QString kPlugin = QStringLiteral("firebase_core");

// Lets the document store open before the authentication it asks about exists: the store lays
// out a new file first, since it refuses a file whose tables are all somebody else's.
class DeferredIdentity : public IdentitySource, public SignInRevoker {
public:
    // Until this is called the store sees no caller and revoking does nothing, which is the state
    // while the document store is being opened.
    void bind(std::shared_ptr<FirebaseAuth> auth, std::shared_ptr<AccountStore> store)
    {
        auth_ = std::move(auth);
        store_ = std::move(store);
    }
    std::optional<CallerIdentity> currentCaller() const override
    {
        return auth_ ? auth_->currentCaller() : std::nullopt;
    }
    // Ending the account's sessions ends its refresh and ID tokens with them; the next call of
    // any app signed in to it finds no caller.
    void revokeSignInsOf(const QString &uid) override
    {
        if (store_ && !uid.isEmpty())
            store_->deleteSessionsOf(uid, QByteArray());
    }

private:
    std::shared_ptr<FirebaseAuth> auth_;
    std::shared_ptr<AccountStore> store_;
};

} // namespace

FirebaseCore::FirebaseCore(DeploymentSettings settings)
    : settings_(std::move(settings))
    , mailer_(std::make_shared<AccountMailer>(settings_))
{
}

FirebaseCore::~FirebaseCore() = default;

std::shared_ptr<FirebaseCore> FirebaseCore::shared()
{
    static const auto core = std::make_shared<FirebaseCore>();
    return core;
}

// Counts for apps initialised from now on; initializeApp copies the factory when it starts.
void FirebaseCore::setAuthPersistenceFactory(PersistenceFactory factory)
{
    QMutexLocker lock(&mutex_);
    persistenceFactory_ = std::move(factory);
}

StoreFile::Options FirebaseCore::storeOptions() const
{
    StoreFile::Options options;
    options.mayCreateFolder = settings_.createDatabaseFolder;
    return options;
}

// Opened on first use and then shared. It takes the mutex itself, so it must not be called with
// the mutex held: QMutex is not recursive by default.
std::shared_ptr<AccountStore> FirebaseCore::authStore()
{
    QMutexLocker lock(&mutex_);
    if (!authStore_)
        authStore_ = StorageFactory::accountStore(settings_, storeOptions());
    return authStore_;
}

QCoro::Task<std::shared_ptr<FirebaseApp>> FirebaseCore::initializeApp(FirebaseOptions options,
                                                                      QString name)
{
    const auto duplicate = [&name] {
        throw FirebaseException(kPlugin, QStringLiteral("duplicate-app"),
                                QStringLiteral("An app named \"%1\" already exists.").arg(name));
    };
    PersistenceFactory factory;
    {
        // The lock covers the early check and the copy only. The factory runs outside it, and so
        // may call back into this core.
        QMutexLocker lock(&mutex_);
        if (apps_.contains(name))
            duplicate();
        factory = persistenceFactory_;
    }
    // The task is named before it is awaited: GCC 12 mishandles temporaries with destructors
    // inside a co_await expression.
    std::shared_ptr<AuthPersistence> persistence = factory ? factory(name) : nullptr;
    QCoro::Task<std::shared_ptr<FirebaseApp>> opening = settings_.backendUrl.isEmpty()
                                                            ? initializeEmbeddedApp(options, name, persistence)
                                                            : initializeRemoteApp(options, name, persistence);
    const std::shared_ptr<FirebaseApp> app = co_await opening;

    // With two overlapping calls for the name "a", both pass the first check; the one that
    // finishes first is entered and the other throws "duplicate-app", dropping the app it built.
    QMutexLocker lock(&mutex_);
    // Another initialisation of the same name may have finished while this one waited.
    if (apps_.contains(name))
        duplicate();
    apps_.insert(name, app);
    co_return app;
}

QCoro::Task<std::shared_ptr<FirebaseApp>> FirebaseCore::initializeRemoteApp(FirebaseOptions options, QString name,
                                                                            std::shared_ptr<AuthPersistence> persistence)
{
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it into
    // something that was not configured.
    const QUrl url(settings_.backendUrl, QUrl::StrictMode);
    // Only TLS: the connection carries passwords and every document of the firm.
    if (!url.isValid() || url.scheme() != QLatin1String("wss") || url.host().isEmpty()) {
        throw FirebaseException(kPlugin, QString::fromLatin1(codes::kUnavailable),
                                QStringLiteral("The server address \"%1\" is not a wss://host:port address.").arg(settings_.backendUrl));
    }
    // One connection per app: a secondary app signs in and out on its own line.
    auto connection = std::make_shared<BackendConnection>(url, settings_.backendCertSha256);
    auto auth = std::make_shared<FirebaseAuth>(connection, std::move(persistence));
    // Awaited before the app is built, so callers don't receive an app whose earlier session is
    // still being restored.
    co_await auth->restoreSession();
    FirebaseFirestore firestore(std::make_shared<RemoteFirestoreBackend>(connection));
    FirebaseFunctions functions(std::make_shared<RemoteCallableInvoker>(connection));
    auto app = std::make_shared<FirebaseApp>(name, std::move(options), std::move(auth), std::move(firestore), std::move(functions));
    // Set apart from the constructor because only this path has a connection; an embedded app's
    // stays null.
    app->connection_ = std::move(connection);
    co_return app;
}

QCoro::Task<std::shared_ptr<FirebaseApp>> FirebaseCore::initializeEmbeddedApp(FirebaseOptions options, QString name,
                                                                              std::shared_ptr<AuthPersistence> persistence)
{
    auto identity = std::make_shared<DeferredIdentity>();
    std::optional<FirebaseFirestore> firestore;
    std::shared_ptr<AccountStore> store;
    try {
        StoreFile::Options options = storeOptions();
        // False only while no embedded start has got past the check below and that check is not to
        // run beside the start-up. An opening that throws leaves pagesChecked_ unset, so the next
        // attempt passes the same value again.
        options.pagesCheckedByOpener = pagesChecked_ || checkPagesBesideStartUp_;
        firestore = FirebaseFirestore::open(StorageFactory::documentEngine(settings_, options), identity,
                                            settings_.rootAdministratorEmail, triggerRegistry_, accessRules_);
        store = authStore();
    } catch (const StoreFileException &e) {
        // Keeps the reason, which the start-up shows to the user.
        throw StoreFileException(kPlugin, e);
    } catch (const FirebaseException &e) {
        // Rethrown under this plugin's name, with the code and message kept.
        throw FirebaseException(kPlugin, e.code(), e.message());
    }
    // Done for the first embedded app only. If opening the store throws, the pointer stays null
    // and the next app tries again. A FirebaseException here is logged and does not stop the app
    // from starting.
    if (!outboxStore_) {
        // Trigger runs queued when the process last stopped (or crashed) run now, whichever
        // triggers this process registers, before or after.
        try {
            StoreFile::Options options = storeOptions();
            // The document engine above has already been opened on the same settings, so the pages
            // are not asked for a second time.
            options.pagesCheckedByOpener = true;
            outboxStore_ = std::make_shared<FirestoreClient>(StorageFactory::documentEngine(settings_, options), nullptr,
                                                             QString(), triggerRegistry_);
            triggerRegistry_->sweep(outboxStore_);
        } catch (const FirebaseException &e) {
            qDebug().noquote() << QStringLiteral("The trigger outbox of %1 could not be swept: %2").arg(settings_.databasePath, e.message());
        }
    }
    // The exchange comes first so that the flag is set whether or not a background check follows.
    // The first app finds false and may start the check; a second finds true and skips it.
    if (!std::exchange(pagesChecked_, true) && checkPagesBesideStartUp_) {
        // The path is copied, so the worker touches no member of this object. A failure is
        // returned as a value rather than thrown, and waits in the future until pageCheck() is
        // awaited.
        pageCheck_ = runOnWorker([path = settings_.databasePath]() -> std::exception_ptr {
            try {
                StoreFile::verifyPages(path, kPlugin);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
    }
    auto auth = std::make_shared<FirebaseAuth>(store, mailer_, std::move(persistence));
    // Bound before anyone can reach the store through this app.
    identity->bind(auth, store);
    co_await auth->restoreSession();
    // Copies *firestore, so this must come before the return statement moves from it.
    FirebaseFunctions functions(std::make_shared<EmbeddedCallableInvoker>(functionRegistry_, identity, *firestore, store, triggerRegistry_));
    co_return std::make_shared<FirebaseApp>(name, std::move(options), std::move(auth), std::move(*firestore),
                                            std::move(functions));
}

std::shared_ptr<FirebaseApp> FirebaseCore::app(const QString &name) const
{
    QMutexLocker lock(&mutex_);
    // A name that is not in the map yields a null pointer, not an insertion.
    const auto found = apps_.value(name);
    if (!found)
        throw FirebaseException(kPlugin, QStringLiteral("no-app"),
                                QStringLiteral("No app named \"%1\" has been created.").arg(name));
    return found;
}

QList<std::shared_ptr<FirebaseApp>> FirebaseCore::apps() const
{
    QMutexLocker lock(&mutex_);
    return apps_.values();
}

// An unknown name is ignored. Once the entry is taken out the name is free for a new app, while
// holders of the old one find its accessors throwing "app-deleted".
void FirebaseCore::deleteApp(const QString &name)
{
    std::shared_ptr<FirebaseApp> removed;
    {
        QMutexLocker lock(&mutex_);
        removed = apps_.take(name);
    }
    if (removed)
        removed->deleted_ = true;
}

// Has to be called before the first embedded app is initialised; after that pagesChecked_ is set
// and the choice changes nothing.
void FirebaseCore::checkPagesBesideStartUp(bool beside)
{
    checkPagesBesideStartUp_ = beside;
}

// Finishes at once when no background check was started. Otherwise it waits for the check and
// rethrows what the check failed with, for each caller, since the stored future is kept.
QCoro::Task<void> FirebaseCore::pageCheck()
{
    if (!pageCheck_)
        co_return;
    QFuture<std::exception_ptr> check = *pageCheck_;
    const std::exception_ptr failure = co_await check;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace cloud
