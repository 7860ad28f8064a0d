/*
 * Signs up a new account together with its firm, and repairs sign-ups that were cut off in
 * between. registerNewTenant notes the address in the local preferences, creates the account,
 * writes the firm, drops the note and sends the verification e-mail; a failure after the account
 * exists leads to rollBack. The note is what finishInterruptedRegistration goes by: an account
 * whose address is noted but which has no global user record gets its firm there. Addresses are
 * normalized before they are noted or looked up, so both paths compare the same form.
 */
#include "features/auth/services/tenant_registration_service.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/stores/local_preferences.h"
#include "features/auth/auth_errors.h"
#include "features/auth/repositories/account_repositories.h"
#include "features/auth/repositories/global_user_repository.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/domain/app_user_resolver.h"

#include <QDebug>

namespace features::auth {

namespace {

// The addresses of the sign-ups on this computer whose firm is not written yet.
const QString kPendingSignUpsKey = QStringLiteral("pending_sign_up_emails");

// One value shared by all instances; it stays empty unless a test sets it.
std::optional<TenantRegistrationService::Step> &stopAfter()
{
    static std::optional<TenantRegistrationService::Step> step;
    return step;
}

bool stopsAfter(TenantRegistrationService::Step step)
{
    // An empty optional equals no step, so without a test setting this is false for each step.
    return stopAfter() == step;
}

QStringList pendingSignUps()
{
    return LocalPreferences::instance().getStringList(kPendingSignUpsKey).value_or(QStringList());
}

bool isPending(const QString &address)
{
    return pendingSignUps().contains(address);
}

void notePending(const QString &address)
{
    QStringList pending = pendingSignUps();
    if (pending.contains(address))
        return;
    pending.append(address);
    LocalPreferences::instance().setStringList(kPendingSignUpsKey, pending);
}

// Does not touch the preferences when the address is not in the list, and removes the whole key
// with the last address instead of storing an empty list.
void forgetPending(const QString &address)
{
    QStringList pending = pendingSignUps();
    if (!pending.removeAll(address))
        return;
    if (pending.isEmpty())
        LocalPreferences::instance().remove(kPendingSignUpsKey);
    else
        LocalPreferences::instance().setStringList(kPendingSignUpsKey, pending);
}

} // namespace

TenantRegistrationService::TenantRegistrationService()
    : firestore_(FirebaseService::instance().firestore())
    , writer_(firestore_)
{
}

void TenantRegistrationService::setStopAfterForTesting(std::optional<Step> step)
{
    stopAfter() = step;
}

QCoro::Task<void> TenantRegistrationService::registerNewTenant(QString email, QString password)
{
    const QString address = normalizeEmail(email);
    if (address.isEmpty())
        throw TenantRegistrationException();

    // Noted before the account can exist, so that no moment is left in which an account stands
    // without either its firm or this note.
    const bool notedBefore = isPending(address);
    // notedBefore has to be read ahead of this line, since afterwards the address is always
    // pending.
    notePending(address);
    std::optional<cloud::AuthUser> account;
    std::exception_ptr failure;
    try {
        account = co_await AuthService::instance().createUserWithEmailAndPassword(address, password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // "Already exists" may be the account of an earlier sign-up cut off here: its note stays
        // for the sign-in that finishes it.
        if (!notedBefore)
            forgetPending(address);
        std::rethrow_exception(failure);
    }
    // Leaves the account without a firm and the note in place, the state that an interruption at
    // this point would leave.
    if (stopsAfter(Step::accountCreated))
        co_return;

    // Stays empty until the firm is committed, which tells rollBack whether there are documents to
    // delete.
    std::optional<TenantBootstrapResult> written;
    try {
        const QString uid = account->uid.trimmed();
        if (uid.isEmpty())
            throw TenantRegistrationException();
        written = co_await writer_.writeNewTenant(uid, address, true);
        // Dropped before the e-mail is sent, because from here on the firm is complete and an
        // interruption leaves nothing for the next sign-in to write.
        forgetPending(address);
        if (stopsAfter(Step::firmWritten))
            co_return;
        co_await AuthService::instance().sendEmailVerification();
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a handler, so the exception is kept, the clean-up is
        // awaited after the block, and the caller then gets the original error.
        failure = std::current_exception();
    }
    // If sending the e-mail is what failed, the note is already gone; that is why the branch below
    // may have to add it again.
    const bool accountRemoved = co_await rollBack(account->uid.trimmed(), written);
    // An account that could not be removed is finished by its next sign-in instead.
    if (accountRemoved)
        forgetPending(address);
    else
        notePending(address);
    std::rethrow_exception(failure);
}

// Gives true only when this call has written the firm. An account whose address is not noted on
// this computer is left alone and gives false.
QCoro::Task<bool> TenantRegistrationService::finishInterruptedRegistration(cloud::AuthUser account)
{
    const QString uid = account.uid.trimmed();
    const QString address = normalizeEmail(account.email);
    if (uid.isEmpty() || address.isEmpty() || !isPending(address))
        co_return false;
    const std::optional<GlobalUser> record = co_await AccountRepositories::globalUsers().getByAuthUid(uid);
    // The record is committed in the same batch as the rest of the firm, so finding it means only
    // the removal of the note was missed.
    if (record) {
        forgetPending(address);
        co_return false;
    }
    qDebug().noquote() << "Finishing a sign-up that was cut off before its firm was written.";
    // If this throws, the exception reaches the caller and the note stays, so a later sign-in can
    // try again.
    co_await writer_.writeNewTenant(uid, address, true);
    forgetPending(address);
    if (!account.emailVerified) {
        try {
            co_await AuthService::instance().sendEmailVerification();
        } catch (const std::exception &e) {
            // The firm stands; the verification page offers to send the e-mail again.
            qDebug().noquote() << "Sign-up completion could not send the verification e-mail: " + QString::fromUtf8(e.what());
        }
    }
    co_return true;
}

QCoro::Task<bool> TenantRegistrationService::rollBack(QString uid, std::optional<TenantBootstrapResult> written)
{
    // The documents go before the account, because the right to delete them belongs to the
    // signed-in founder and would be lost with the account. Without a written firm only the
    // account is removed.
    if (written && !uid.isEmpty()) {
        try {
            // One batch: the back end lets an unverified founder take back only the documents of
            // the firm it created itself.
            const FirestorePathResolver paths(firestore_, written->globalUser.companyId(),
                                              written->globalUser.productId());
            cloud::WriteBatch batch = firestore_.batch();
            batch.deleteDocument(paths.globalUserDocument(uid));
            batch.deleteDocument(paths.usersCollection().doc(uid));
            batch.deleteDocument(paths.organizationSettingsDocument());
            batch.deleteDocument(paths.productRootDocument());
            batch.deleteDocument(paths.companyDocument());
            co_await batch.commit();
        } catch (const std::exception &e) {
            // Logged only: the account is still removed, and the result speaks of the account
            // alone, not of these documents.
            qDebug().noquote() << "Sign-up clean-up left the new firm's documents: " + QString::fromUtf8(e.what());
        }
    }
    try {
        co_await AuthService::instance().deleteCurrentUser();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Sign-up clean-up left the new account: " + QString::fromUtf8(e.what());
        // Tells registerNewTenant to keep the address noted, as the account still exists.
        co_return false;
    }
    co_return true;
}

} // namespace features::auth
