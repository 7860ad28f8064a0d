/*
 * Carries out operator actions directly on the account store, without a signed-in user. Minting a
 * token and deleting an account each read and then write, so they do it inside a store
 * transaction; switching an account off or on is a single update.
 */
#include "cloud/accounts/auth_operator.h"

#include "cloud/accounts/account_store.h"
#include "cloud/accounts/backend_clock.h"
#include "cloud/accounts/custom_token.h"
#include "cloud/back_end_exception.h"

namespace cloud {

namespace {

[[noreturn]] void authError(const char *code, const QString &message)
{
    throw BackEndException(QStringLiteral("accounts"), QString::fromLatin1(code), message);
}

} // namespace

AuthOperator::AuthOperator(std::shared_ptr<AccountStore> store)
    : store_(std::move(store))
{
}

QString AuthOperator::createCustomToken(const QString &uid)
{
    if (!CustomToken::isValidUid(uid))
        authError("invalid-argument", QStringLiteral("The account id is not valid."));
    const qint64 now = BackendClock::nowMs();
    store_->transaction([&] {
        // Leaves only the lambda; the token is still minted below for an existing account, even a
        // disabled one.
        if (store_->accountByUid(uid))
            return;
        AccountStore::Account fresh;
        fresh.uid = uid;
        fresh.createdAtMs = now;
        // The uid was just found to be free and there is no address to clash, so a refusal means a
        // tombstone. Throwing rolls the transaction back.
        if (!store_->insertAccount(fresh))
            authError("user-not-found", QStringLiteral("The account was deleted."));
    });
    return CustomToken::mint(store_->signingKey(), uid, now);
}

void AuthOperator::setUserDisabled(const QString &uid, bool disabled)
{
    store_->setDisabled(uid, disabled);
}

void AuthOperator::deleteUser(const QString &uid)
{
    store_->transaction([&] {
        const std::optional<AccountStore::Account> account = store_->accountByUid(uid);
        if (!account)
            return;
        store_->deleteAccount(uid, BackendClock::nowMs());
        // Failed sign-ins are kept by address, not uid, so deleteAccount() leaves them; a later
        // account on that address would inherit the lock.
        if (!account->email.isEmpty())
            store_->clearFailures(account->email);
    });
}

#ifdef KORVALINE_CLOUD_TESTING
void AuthOperator::setClockForTesting(std::function<qint64()> nowMs)
{
    BackendClock::set(std::move(nowMs));
}
#endif

} // namespace cloud
