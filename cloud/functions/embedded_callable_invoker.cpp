#include "cloud/functions/embedded_callable_invoker.h"

#include "cloud/accounts/auth_operator.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/document_store.h"
#include "cloud/functions/functions_constants.h"
#include "cloud/storage_factory.h"

#include <QDebug>

#include <exception>

namespace cloud {

namespace {

[[noreturn]] void fail(const char *code, const QString &message)
{
    throw BackEndException(QString::fromLatin1(functions::kPlugin), QString::fromLatin1(code), message);
}

} // namespace

EmbeddedCallableInvoker::EmbeddedCallableInvoker(std::shared_ptr<FunctionRegistry> registry,
                                                 std::shared_ptr<IdentitySource> identity, DocumentStore callerStore,
                                                 std::shared_ptr<AccountStore> accounts, std::shared_ptr<SecretBox> secrets,
                                                 std::shared_ptr<TriggerRegistry> triggers, std::optional<DocumentStore> store)
    : registry_(std::move(registry))
    , identity_(std::move(identity))
    , callerStore_(std::make_unique<DocumentStore>(std::move(callerStore)))
    , secrets_(std::move(secrets))
    , accounts_(accounts ? std::make_shared<AuthOperator>(std::move(accounts)) : nullptr)
    , store_(store ? std::make_unique<DocumentStore>(std::move(*store)) : nullptr)
    , triggers_(std::move(triggers))
{
}

EmbeddedCallableInvoker::~EmbeddedCallableInvoker() = default;

DocumentStore EmbeddedCallableInvoker::store()
{
    if (!store_)
        store_ = std::make_unique<DocumentStore>(DocumentStore::openUnchecked(
            StorageFactory::documentEngine(callerStore_->storageEngine(), callerStore_->databaseFile()), triggers_));
    return *store_;
}

QCoro::Task<MapValue> EmbeddedCallableInvoker::invoke(QString name, MapValue data)
{
    const std::optional<CallerIdentity> caller = identity_ ? identity_->currentCaller() : std::nullopt;
    if (!caller)
        fail(codes::kUnauthenticated, QStringLiteral("The function must be called while signed in."));
    const std::optional<FunctionRegistry::Callable> handler = registry_->find(name);
    if (!handler)
        fail(codes::kNotFound, QStringLiteral("No function named \"%1\".").arg(name));

    CallableRequest request{*caller, std::move(data), store(), *callerStore_, secrets_, accounts_};
    std::exception_ptr failure;
    MapValue answer;
    try {
        answer = co_await (*handler)(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return answer;
    try {
        std::rethrow_exception(failure);
    } catch (const BackEndException &e) {
        // The handler's own verdict reaches the caller as the callable's.
        fail(e.code().toLatin1().constData(), e.message());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Function %1 failed: %2").arg(name, QString::fromUtf8(e.what()));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Function %1 failed").arg(name);
    }
    fail(codes::kInternal, QStringLiteral("The function \"%1\" failed.").arg(name));
}

} // namespace cloud
