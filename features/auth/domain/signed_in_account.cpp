/*
 * Asks a replaceable source for the signed-in account and checks it against an expected uid and
 * address. With no source set, or one that throws, current yields nobody and the check is false.
 */
#include "features/auth/domain/signed_in_account.h"
#include "features/features_namespace.h"

#include "features/auth/domain/app_user_resolver.h"

namespace features::auth {

namespace {

SignedInAccount::Source &source()
{
    static SignedInAccount::Source value;
    return value;
}

} // namespace

std::optional<cloud::AuthUser> SignedInAccount::current()
{
    const Source &ask = source();
    if (!ask)
        return std::nullopt;
    try {
        return ask();
    } catch (...) {
        return std::nullopt;
    }
}

bool SignedInAccount::isVerifiedAccount(const QString &uid, const QString &normalizedEmail)
{
    return isVerifiedAccount(current(), uid, normalizedEmail);
}

bool SignedInAccount::isVerifiedAccount(const std::optional<cloud::AuthUser> &account, const QString &uid,
                                        const QString &normalizedEmail)
{
    // Only the account's address is normalised here, so the caller must pass normalizedEmail
    // already normalised; one with capitals never matches.
    return account && !uid.isEmpty() && account->uid == uid && account->emailVerified && !normalizedEmail.isEmpty()
        && normalizeEmail(account->email) == normalizedEmail;
}

void SignedInAccount::setSource(Source value)
{
    source() = std::move(value);
}

} // namespace features::auth
