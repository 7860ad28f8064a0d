#include "features/auth/services/tenant_registration_service.h"

#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_path_resolver.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/services/tenant_registration_exception.h"
#include "features/auth/utils/app_user_resolver.h"

#include <QDebug>

TenantRegistrationService::TenantRegistrationService()
    : firestore_(FirebaseService::instance().firestore())
    , writer_(firestore_)
    , globalUsers_()
{
}

QCoro::Task<void> TenantRegistrationService::registerNewTenant(QString email, QString password)
{
    const QString address = normalizeEmail(email);
    if (address.isEmpty())
        throw TenantRegistrationException();
    const cloud::AuthUser account = co_await AuthService::instance().createUserWithEmailAndPassword(address, password);

    std::optional<TenantBootstrapResult> written;
    bool recordSaved = false;
    std::exception_ptr failure;
    try {
        const QString uid = account.uid.trimmed();
        if (uid.isEmpty())
            throw TenantRegistrationException();
        written = co_await writer_.writeNewTenant(uid, address);
        co_await globalUsers_.save(written->globalUser.withEmailVerificationRequired(true));
        recordSaved = true;
        co_await AuthService::instance().sendEmailVerification();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await rollBack(account.uid.trimmed(), written, recordSaved);
    std::rethrow_exception(failure);
}

QCoro::Task<void> TenantRegistrationService::rollBack(QString uid, std::optional<TenantBootstrapResult> written,
                                                     bool recordSaved)
{
    if (written && !uid.isEmpty()) {
        try {
            // One batch: the back end lets an unverified founder take back only the documents of
            // the firm it created itself.
            const FirestorePathResolver paths(firestore_, written->globalUser.companyId(),
                                              written->globalUser.productId());
            cloud::WriteBatch batch = firestore_.batch();
            if (recordSaved)
                batch.deleteDocument(paths.globalUserDocument(uid));
            batch.deleteDocument(paths.usersCollection().doc(uid));
            batch.deleteDocument(paths.organizationSettingsDocument());
            batch.deleteDocument(paths.productRootDocument());
            batch.deleteDocument(paths.companyDocument());
            co_await batch.commit();
        } catch (const std::exception &e) {
            qDebug().noquote() << "Sign-up clean-up left the new firm's documents: " + QString::fromUtf8(e.what());
        }
    }
    try {
        co_await AuthService::instance().deleteCurrentUser();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Sign-up clean-up left the new account: " + QString::fromUtf8(e.what());
    }
}
