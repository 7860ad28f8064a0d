/*
 * Hands out one app's account client, document store and callables for as long as the app exists.
 * Each of the three getters tests the deleted flag first and throws "app-deleted" once it is set,
 * so the test guards the handing out, not handles obtained earlier.
 */
#include "cloud/backend/back_end_session.h"

#include "cloud/accounts/account_client.h"
#include "cloud/back_end_exception.h"

namespace cloud {

namespace {

[[noreturn]] void deleted(const QString &name)
{
    throw BackEndException(QStringLiteral("back_end"), QStringLiteral("app-deleted"),
                            QStringLiteral("The app \"%1\" was deleted.").arg(name));
}

} // namespace

// The connection is no parameter: it starts null, and BackEnd can set it as a friend.
BackEndSession::BackEndSession(QString name, FirebaseOptions options, std::shared_ptr<AccountClient> auth,
                         DocumentStore documents, BackEndFunctions functions)
    : name_(std::move(name))
    , options_(std::move(options))
    , auth_(std::move(auth))
    , documents_(std::move(documents))
    , functions_(std::move(functions))
{
}

BackEndSession::~BackEndSession() = default;

std::shared_ptr<AccountClient> BackEndSession::auth() const
{
    if (deleted_)
        deleted(name_);
    return auth_;
}

DocumentStore BackEndSession::documents() const
{
    if (deleted_)
        deleted(name_);
    return documents_;
}

BackEndFunctions BackEndSession::functions() const
{
    if (deleted_)
        deleted(name_);
    return functions_;
}

} // namespace cloud
