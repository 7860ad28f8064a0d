/*
 * Decides what a user form may change and carries out its save. Without an existing user it works
 * in create mode; with one, UserEditPolicy is asked what the actor may edit on that user. A plain
 * save goes through buildUser() and then saveUser(), which applies the repository guards before
 * writing. When the back end is available, creation starts in createUserWithTemporaryPassword()
 * instead: account, firm mapping, then user record, with an attempt to delete the account if a
 * later step fails.
 */
#include "features/settings/controllers/user_form_controller.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/models/global_user.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/caught.h"
#include "core/utils/text_parsing_helpers.h"
#include "features/auth/repositories/global_user_repository.h"
#include "features/auth/repositories/user_repository.h"
#include "features/auth/repositories/user_repository_policy.h"
#include "features/auth/services/user_profile_photo_service.h"
#include "features/auth/services/user_provisioning_service.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/auth/utils/user_edit_policy_exception.h"
#include "features/settings/models/user_account_creation_exception.h"

#include <QDateTime>
#include <QDebug>

namespace features::settings {

using auth::AppUser;
using auth::UserEditPolicy;

namespace {

constexpr int kMaxNameLength = 25;
constexpr int kMinPasswordLength = 6;

bool firebaseAvailable()
{
    return FirebaseBootstrap::isInitialized();
}

} // namespace

// permissions is declared before existingUser_, so it is initialised first and reads the argument
// before std::move empties it. Moving its declaration below existingUser_ would break that.
UserFormController::UserFormController(std::optional<AppUser> existingUser, std::optional<AppUser> actor,
                                       auth::UserRepository *repository)
    : permissions(auth::UserFormPermissions::fromUser(existingUser))
    , existingUser_(std::move(existingUser))
    , actor_(std::move(actor))
    , repository_(repository)
{
}

// A repository passed in is not owned here and has to outlive the controller; without one the
// registry is asked on each call.
auth::UserRepository &UserFormController::repository() const
{
    return repository_ ? *repository_ : core::AppRepositoryRegistry::userRepository();
}

bool UserFormController::canEditEmail() const
{
    return isCreateMode();
}

// The create-mode test comes first because existingUser_ is empty then and must not be
// dereferenced. canEditPermissions() and canEditProfilePhoto() rely on the same order.
bool UserFormController::canEditName() const
{
    return isCreateMode() || UserEditPolicy::canEditName(actor_, *existingUser_);
}

bool UserFormController::canEditPermissions() const
{
    return isCreateMode() || UserEditPolicy::canEditPermissions(actor_, *existingUser_);
}

bool UserFormController::canEditProfilePhoto() const
{
    return firebaseAvailable() && (isCreateMode() || UserEditPolicy::canEditName(actor_, *existingUser_));
}

bool UserFormController::requiresAuthProvisioning() const
{
    return isCreateMode() && firebaseAvailable();
}

std::optional<QString> UserFormController::validateName(const QString &text)
{
    // The limit applies to the trimmed text: 25 letters and a trailing space pass, 26 letters do
    // not.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("required_field");
    if (trimmed.size() > kMaxNameLength)
        return QStringLiteral("user_name_max_length");
    return std::nullopt;
}

std::optional<QString> UserFormController::validateTemporaryPassword(const QString &text)
{
    // The password is judged as typed, because it is also sent to the back end untrimmed.
    if (text.isEmpty())
        return QStringLiteral("required_field");
    if (text.size() < kMinPasswordLength)
        return QStringLiteral("password_min_length");
    return std::nullopt;
}

std::optional<QString> UserFormController::validatePasswordConfirmation(const QString &password,
                                                                        const QString &confirmation)
{
    if (confirmation.isEmpty())
        return QStringLiteral("required_field");
    if (confirmation != password)
        return QStringLiteral("password_mismatch");
    return std::nullopt;
}

bool UserFormController::canSave(const UserFormInput &input) const
{
    if (input.name.trimmed().isEmpty())
        return false;
    // In edit mode the right to the name is needed for any save, so an actor without it cannot
    // save changed permissions either.
    if (!canEditName())
        return false;
    if (!core::TextParsingHelpers::isValidEmail(input.email.trimmed()))
        return false;
    if (!permissions.anySet())
        return false;
    if (!requiresAuthProvisioning())
        return hasChanges(input);
    // The filled-in name already means there is something to save, so hasChanges() is not asked
    // here. "abcde" fails with 5 characters; "abcdef" typed twice passes.
    return input.temporaryPassword.size() >= kMinPasswordLength && input.temporaryPassword == input.confirmation;
}

bool UserFormController::hasChanges(const UserFormInput &input) const
{
    const bool pendingPhoto = !input.pendingPhoto.isEmpty();
    if (isCreateMode()) {
        return !input.name.trimmed().isEmpty() || !input.email.trimmed().isEmpty() || !input.temporaryPassword.isEmpty()
            || !input.confirmation.isEmpty() || pendingPhoto || permissions.anySet();
    }
    if (pendingPhoto || input.removePhoto)
        return true;
    // An actor who may not edit permissions is judged on the name alone; a differing e-mail or
    // flag does not enable the save.
    if (!canEditPermissions())
        return input.name != existingUser_->name();
    return input.name != existingUser_->name() || input.email != existingUser_->email()
        || !permissions.equals(auth::UserFormPermissions::fromUser(existingUser_));
}

AppUser UserFormController::buildUser(const QString &email, const QString &name,
                                      std::optional<QString> profilePhotoBase64, std::optional<QString> id,
                                      bool mustChangePassword,
                                      std::optional<std::optional<QString>> profilePhotoUrl) const
{
    // A given id wins, which lets a new account and its user record share one uid. The clock is
    // used only when there is neither a given id nor an existing user.
    QString userId;
    if (id)
        userId = *id;
    else if (existingUser_)
        userId = existingUser_->id();
    else
        userId = QString::number(QDateTime::currentMSecsSinceEpoch());
    // The outer optional says whether the caller decides on the link, the inner one what it
    // becomes: an outer value holding none clears the link, while no outer value keeps the
    // existing user's.
    std::optional<QString> url = profilePhotoUrl ? *profilePhotoUrl
                                                 : (existingUser_ ? existingUser_->profilePhotoUrl() : std::nullopt);
    if (!profilePhotoBase64 && existingUser_)
        profilePhotoBase64 = existingUser_->profilePhotoBase64();
    return permissions.toAppUser(userId, name, email, existingUser_ ? existingUser_->isRoot() : false,
                                 mustChangePassword, std::move(url), std::move(profilePhotoBase64));
}

QCoro::Task<AppUser> UserFormController::saveUser(AppUser user)
{
    if (isCreateMode()) {
        // The local-only mode has no signed-in actor; only the back end's rules stand behind a
        // cloud check.
        if (firebaseAvailable() && !UserEditPolicy::canCreateUser(actor_, user.email()))
            throw auth::UserEditPolicyException(auth::UserEditBlockReason::cannotCreateUser);
        const AppUser guarded = auth::UserRepositoryPolicy::guardCreate(user);
        co_await repository().addUser(guarded);
        co_return guarded;
    }
    // The list is read again at save time, so guardUpdate() judges the change against the users as
    // they are now and not as they were when the form opened.
    const QList<AppUser> users = co_await repository().getUsers();
    const AppUser guarded = auth::UserRepositoryPolicy::guardUpdate(users, actor_, *existingUser_, user);
    // Over the record the form showed: a change another manager made meanwhile stays.
    const AppUser stored = co_await repository().updateUserFrom(*existingUser_, guarded);
    co_return stored;
}

QCoro::Task<void> UserFormController::saveGlobalUserMapping(QString uid, QString email)
{
    auth::GlobalUserRepository *globalUsers = core::AppRepositoryRegistry::globalUserRepository();
    const core::CompanyContext &company = core::CompanyContext::instance();
    // Returning here counts as success for createUserWithTemporaryPassword(), which then goes on
    // to store the user.
    if (!firebaseAvailable() || !company.isResolved() || company.companyId().isEmpty() || !globalUsers)
        co_return;
    co_await globalUsers->save(core::GlobalUser(uid, company.companyId(), email, company.productId(), true, false));
}

QCoro::Task<void> UserFormController::createUserWithTemporaryPassword(QString email, QString name, QByteArray photo,
                                                                      QString temporaryPassword)
{
    // Refused before any account exists, so a refusal leaves nothing behind.
    if (!UserEditPolicy::canCreateUser(actor_, email))
        throw auth::UserEditPolicyException(auth::UserEditBlockReason::cannotCreateUser);
    auth::UserProvisioningService &provisioning = auth::UserProvisioningService::instance();
    // caught() turns a failure into a value because C++ forbids co_await inside a catch block. An
    // error other than BackEndException leaves the block below as it is.
    Caught<QString> created = co_await caught(provisioning.createAuthAccount(email, temporaryPassword));
    if (created.error) {
        try {
            std::rethrow_exception(created.error);
        } catch (const cloud::BackEndException &e) {
            throw UserAccountCreationException(e.code());
        }
    }
    const QString uid = *created.value;
    // The account's firm record goes first: the users list that shows the new member at once
    // reads that record, and the rules refuse a read of one that is not there yet.
    Caught<void> mapped = co_await caught(saveGlobalUserMapping(uid, email));
    Caught<void> stored;
    // The user record is tried only after the mapping succeeded; a failure of either step falls
    // through to the removal of the account.
    if (!mapped.error) {
        stored = co_await caught(storeNewUser(uid, email, name, photo));
        if (!stored.error)
            co_return;
    }
    // An account without its firm's records could never sign in, and would answer every retry
    // with the same address as already in use. A firm record left behind names an account that
    // no longer exists and is never read again.
    Caught<void> removed = co_await caught(provisioning.deleteAuthAccount(email, temporaryPassword));
    // A failed removal is only logged, so the caller still gets the error that stopped the
    // creation.
    if (removed.error)
        qDebug() << "User provisioning: could not remove the account of a failed creation" << uid;
    // One of the two errors is set here, since success has already returned. A mapping error means
    // storeNewUser() was not run.
    std::rethrow_exception(mapped.error ? mapped.error : stored.error);
}

// Runs while the caller can still undo the account: a photo that fails to encode leads to the same
// removal as a failed write. The true passed to buildUser() sets the must-change-password flag.
QCoro::Task<void> UserFormController::storeNewUser(QString uid, QString email, QString name, QByteArray photo)
{
    std::optional<QString> photoBase64;
    if (!photo.isEmpty())
        photoBase64 = co_await auth::UserProfilePhotoService::instance().encodePhotoBase64(photo);
    const AppUser user = buildUser(email, name, photoBase64, uid, true);
    co_await saveUser(user);
}

} // namespace features::settings
