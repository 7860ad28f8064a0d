#pragma once

#include "features/auth/domain/app_user.h"
#include "features/auth/domain/user_form_permissions.h"
#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::auth {
class UserRepository;
}

namespace features::settings {

// What the user form holds when its save button is judged or pressed.
struct UserFormInput {
    QString email;
    QString name;
    QString temporaryPassword;
    QString confirmation;
    // New photo bytes chosen in the form; empty when none.
    QByteArray pendingPhoto;
    bool removePhoto = false;
};

// The logic of one open user form: create a staff user (with a temporary password when the back
// end is used) or edit an existing one. The actor is the signed-in user when the form opened.
class UserFormController {
public:
    // `existingUser` none: create mode. The repository defaults to the registry's.
    UserFormController(std::optional<auth::AppUser> existingUser, std::optional<auth::AppUser> actor,
                       auth::UserRepository *repository = nullptr);

    const std::optional<auth::AppUser> &existingUser() const { return existingUser_; }
    const std::optional<auth::AppUser> &actor() const { return actor_; }
    bool isCreateMode() const { return !existingUser_; }

    // The flags being edited; the page replaces them on every switch change.
    auth::UserFormPermissions permissions;

    bool canEditEmail() const;
    bool canEditName() const;
    bool canEditPermissions() const;
    bool canEditProfilePhoto() const;
    // Create mode with the back end: a sign-in account is made first.
    bool requiresAuthProvisioning() const;

    // Translation keys, none when valid.
    static std::optional<QString> validateName(const QString &text);
    static std::optional<QString> validateTemporaryPassword(const QString &text);
    static std::optional<QString> validatePasswordConfirmation(const QString &password, const QString &confirmation);

    // Whether the save button is enabled / whether there is anything to save.
    bool canSave(const UserFormInput &input) const;
    bool hasChanges(const UserFormInput &input) const;

    // The record to store from the form. The id defaults to the existing user's, else the time
    // in milliseconds; the photo fields default to the existing user's.
    auth::AppUser buildUser(const QString &email, const QString &name, std::optional<QString> profilePhotoBase64,
                            std::optional<QString> id = std::nullopt, bool mustChangePassword = false,
                            std::optional<std::optional<QString>> profilePhotoUrl = std::nullopt) const;

    // Stores the user through the guards (create or update) and returns it as stored. Raises
    // UserEditPolicyException when refused; other failures propagate.
    QCoro::Task<auth::AppUser> saveUser(auth::AppUser user);

    // Makes the sign-in account, the user record (with the temporary-password flag) and the
    // global record. A refused account raises UserAccountCreationException. When a step after
    // the account fails, the account (and a user record already written) is removed again before
    // the failure propagates.
    QCoro::Task<void> createUserWithTemporaryPassword(QString email, QString name, QByteArray photo,
                                                      QString temporaryPassword);

private:
    auth::UserRepository &repository() const;
    QCoro::Task<void> saveGlobalUserMapping(QString uid, QString email);
    // The photo and the user record of an account just made.
    QCoro::Task<void> storeNewUser(QString uid, QString email, QString name, QByteArray photo);

    std::optional<auth::AppUser> existingUser_;
    std::optional<auth::AppUser> actor_;
    auth::UserRepository *repository_;
};

} // namespace features::settings
