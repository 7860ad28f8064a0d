#include "cloud/backend/back_end.h"

#include "cloud/accounts/account_mailer.h"
#include "cloud/accounts/auth_persistence.h"
#include "cloud/accounts/account_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/accounts/run_on_worker.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/sign_in_revocation.h"
#include "cloud/functions/embedded_callable_invoker.h"
#include "cloud/remote/backend_connection.h"
#include "cloud/remote/remote_callable_invoker.h"
#include "cloud/remote/remote_document_backend.h"
#include "cloud/storage_factory.h"

#include <QCoroFuture>
#include <QDebug>
#include <QUrl>

#include <utility>

namespace cloud {

namespace {

const QString kPlugin = QStringLiteral("back_end");

// Lets the document store open before the authentication it asks about exists: the store lays
// out a new file first, since it refuses a file whose tables are all somebody else's.
class DeferredIdentity : public IdentitySource, public SignInRevoker {
public:
    void bind(std::shared_ptr<AccountClient> auth, std::shared_ptr<AccountStore> store)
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
    std::shared_ptr<AccountClient> auth_;
    std::shared_ptr<AccountStore> store_;
};

} // namespace

BackEnd::BackEnd(DeploymentSettings settings)
    : settings_(std::move(settings))
    , mailer_(std::make_shared<AccountMailer>(settings_))
{
}

BackEnd::~BackEnd() = default;

std::shared_ptr<BackEnd> BackEnd::shared()
{
    static const auto core = std::make_shared<BackEnd>();
    return core;
}

void BackEnd::setAuthPersistenceFactory(PersistenceFactory factory)
{
    QMutexLocker lock(&mutex_);
    persistenceFactory_ = std::move(factory);
}

StoreFile::Options BackEnd::storeOptions() const
{
    StoreFile::Options options;
    options.mayCreateFolder = settings_.createDatabaseFolder;
    return options;
}

std::shared_ptr<AccountStore> BackEnd::authStore()
{
    QMutexLocker lock(&mutex_);
    if (!authStore_)
        authStore_ = StorageFactory::accountStore(settings_, storeOptions());
    return authStore_;
}

QCoro::Task<std::shared_ptr<BackEndSession>> BackEnd::initializeApp(FirebaseOptions options,
                                                                      QString name)
{
    const auto duplicate = [&name] {
        throw BackEndException(kPlugin, QStringLiteral("duplicate-app"),
                                QStringLiteral("An app named \"%1\" already exists.").arg(name));
    };
    PersistenceFactory factory;
    {
        QMutexLocker lock(&mutex_);
        if (apps_.contains(name))
            duplicate();
        factory = persistenceFactory_;
    }
    // The task is named before it is awaited: GCC 12 mishandles temporaries with destructors
    // inside a co_await expression.
    std::shared_ptr<AuthPersistence> persistence = factory ? factory(name) : nullptr;
    QCoro::Task<std::shared_ptr<BackEndSession>> opening = settings_.backendUrl.isEmpty()
                                                            ? initializeEmbeddedApp(options, name, persistence)
                                                            : initializeRemoteApp(options, name, persistence);
    const std::shared_ptr<BackEndSession> app = co_await opening;

    QMutexLocker lock(&mutex_);
    // Another initialisation of the same name may have finished while this one waited.
    if (apps_.contains(name))
        duplicate();
    apps_.insert(name, app);
    co_return app;
}

QCoro::Task<std::shared_ptr<BackEndSession>> BackEnd::initializeRemoteApp(FirebaseOptions options, QString name,
                                                                            std::shared_ptr<AuthPersistence> persistence)
{
    const QUrl url(settings_.backendUrl, QUrl::StrictMode);
    // Only TLS: the connection carries passwords and every document of the firm.
    if (!url.isValid() || url.scheme() != QLatin1String("wss") || url.host().isEmpty()) {
        throw ServerAddressException(kPlugin, settings_.backendUrl);
    }
    // One connection per app: a secondary app signs in and out on its own line.
    auto connection = std::make_shared<BackendConnection>(url, settings_.backendCertSha256);
    auto auth = std::make_shared<AccountClient>(connection, std::move(persistence));
    co_await auth->restoreSession();
    DocumentStore documents(std::make_shared<RemoteDocumentBackend>(connection));
    BackEndFunctions functions(std::make_shared<RemoteCallableInvoker>(connection));
    auto app = std::make_shared<BackEndSession>(name, std::move(options), std::move(auth), std::move(documents), std::move(functions));
    app->connection_ = std::move(connection);
    co_return app;
}

QCoro::Task<std::shared_ptr<BackEndSession>> BackEnd::initializeEmbeddedApp(FirebaseOptions options, QString name,
                                                                              std::shared_ptr<AuthPersistence> persistence)
{
    auto identity = std::make_shared<DeferredIdentity>();
    std::optional<DocumentStore> documents;
    std::shared_ptr<AccountStore> store;
    try {
        StoreFile::Options options = storeOptions();
        options.pagesCheckedByOpener = pagesChecked_ || checkPagesBesideStartUp_;
        // Before the file opens: rules that cannot tell a member from a stranger must not serve.
        accessRules_->requireMemberModel();
        documents = DocumentStore::open(StorageFactory::documentEngine(settings_, options), identity, triggerRegistry_, accessRules_);
        store = authStore();
    } catch (const StoreFileException &e) {
        // Keeps the reason, which the start-up shows to the user.
        throw StoreFileException(kPlugin, e);
    } catch (const BackEndException &e) {
        throw BackEndException(kPlugin, e.code(), e.message());
    }
    // The embedded back end keeps the key of its firm's secrets beside its file; the trigger runs
    // the sweep starts use it too.
    auto secrets = std::make_shared<SecretBox>(SecretBox::keyFileBeside(documents->databaseFile()));
    triggerRegistry_->setSecrets(secrets);
    if (!outboxStore_) {
        // Trigger runs queued when the process last stopped (or crashed) run now, whichever
        // triggers this process registers, before or after.
        try {
            StoreFile::Options options = storeOptions();
            options.pagesCheckedByOpener = true;
            outboxStore_ = std::make_shared<LocalDocumentBackend>(StorageFactory::documentEngine(settings_, options), nullptr, triggerRegistry_);
            triggerRegistry_->sweep(outboxStore_);
        } catch (const BackEndException &e) {
            qDebug().noquote() << QStringLiteral("The trigger outbox of %1 could not be swept: %2").arg(settings_.databasePath, e.message());
        }
    }
    if (!std::exchange(pagesChecked_, true) && checkPagesBesideStartUp_) {
        pageCheck_ = runOnWorker([path = settings_.databasePath]() -> std::exception_ptr {
            try {
                StoreFile::verifyPages(path, kPlugin);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
    }
    auto auth = std::make_shared<AccountClient>(store, mailer_, std::move(persistence));
    // Bound before anyone can reach the store through this app.
    identity->bind(auth, store);
    co_await auth->restoreSession();
    BackEndFunctions functions(
        std::make_shared<EmbeddedCallableInvoker>(functionRegistry_, identity, *documents, store, std::move(secrets), triggerRegistry_));
    co_return std::make_shared<BackEndSession>(name, std::move(options), std::move(auth), std::move(*documents),
                                            std::move(functions));
}

std::shared_ptr<BackEndSession> BackEnd::app(const QString &name) const
{
    QMutexLocker lock(&mutex_);
    const auto found = apps_.value(name);
    if (!found)
        throw BackEndException(kPlugin, QStringLiteral("no-app"),
                                QStringLiteral("No app named \"%1\" has been created.").arg(name));
    return found;
}

QList<std::shared_ptr<BackEndSession>> BackEnd::apps() const
{
    QMutexLocker lock(&mutex_);
    return apps_.values();
}

void BackEnd::deleteApp(const QString &name)
{
    std::shared_ptr<BackEndSession> removed;
    {
        QMutexLocker lock(&mutex_);
        removed = apps_.take(name);
    }
    if (removed)
        removed->deleted_ = true;
}

void BackEnd::checkPagesBesideStartUp(bool beside)
{
    checkPagesBesideStartUp_ = beside;
}

QCoro::Task<void> BackEnd::pageCheck()
{
    if (!pageCheck_)
        co_return;
    QFuture<std::exception_ptr> check = *pageCheck_;
    const std::exception_ptr failure = co_await check;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace cloud
