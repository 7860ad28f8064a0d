#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace features::auth {

// One user of a tenant: who the person is inside the firm and what they may do. Immutable;
// "changing" a user means building a copy with one of the `with...` setters. The id never
// changes.
//
// The map form (`toFirestore`, `toJson`) always holds all fifteen keys; absent photos are
// explicit nulls. Reading accepts a missing or null flag as false and a missing or null photo
// as absent, but fails with FormatException on a missing id, name or e-mail and on any value of
// the wrong type, so a damaged record is never mistaken for a user without rights.
class AppUser {
public:
    static constexpr const char *kIdKey = "id";
    static constexpr const char *kNameKey = "name";
    static constexpr const char *kEmailKey = "email";
    static constexpr const char *kProfilePhotoUrlKey = "profilePhotoUrl";
    static constexpr const char *kProfilePhotoBase64Key = "profilePhotoBase64";
    static constexpr const char *kIsRootKey = "isRoot";
    static constexpr const char *kIsManagerKey = "isManager";
    static constexpr const char *kViewAllRecordsKey = "viewAllRecords";
    static constexpr const char *kViewFinancialRecordsKey = "viewFinancialRecords";
    static constexpr const char *kCreateQuotesKey = "createQuotes";
    static constexpr const char *kCreateOrdersKey = "createOrders";
    static constexpr const char *kApproveOrdersKey = "approveOrders";
    static constexpr const char *kEnterProductionStagesKey = "enterProductionStages";
    static constexpr const char *kEnterAssemblyAndDeliveryKey = "enterAssemblyAndDelivery";
    static constexpr const char *kMustChangePasswordKey = "mustChangePassword";
    // The interface language ("tr", "en", "de") the user's own application keeps on the record,
    // so the back end can word that user's notifications in it. Only the user's own sign-in
    // writes it, so it is no part of the user as the screens edit it: the map form leaves it out
    // and a manager's write-back of the user never touches it.
    static constexpr const char *kLanguageCodeKey = "languageCode";

    AppUser(QString id, QString name, QString email);

    static AppUser fromFirestore(const cloud::MapValue &data);
    static AppUser fromJson(const QJsonObject &json);
    cloud::MapValue toFirestore() const;
    QJsonObject toJson() const;

    const QString &id() const { return id_; }
    const QString &name() const { return name_; }
    const QString &email() const { return email_; }
    const std::optional<QString> &profilePhotoUrl() const { return profilePhotoUrl_; }
    const std::optional<QString> &profilePhotoBase64() const { return profilePhotoBase64_; }
    bool isRoot() const { return isRoot_; }
    bool isManager() const { return isManager_; }
    bool viewAllRecords() const { return viewAllRecords_; }
    bool viewFinancialRecords() const { return viewFinancialRecords_; }
    bool createQuotes() const { return createQuotes_; }
    bool createOrders() const { return createOrders_; }
    bool approveOrders() const { return approveOrders_; }
    bool enterProductionStages() const { return enterProductionStages_; }
    bool enterAssemblyAndDelivery() const { return enterAssemblyAndDelivery_; }
    bool mustChangePassword() const { return mustChangePassword_; }
    // All seven permissions are set (what every manager holds).
    bool hasAllPermissions() const;

    AppUser withName(QString name) const;
    AppUser withEmail(QString email) const;
    // Nothing clears the photo.
    AppUser withProfilePhotoUrl(std::optional<QString> url) const;
    AppUser withProfilePhotoBase64(std::optional<QString> base64) const;
    AppUser withIsRoot(bool value) const;
    AppUser withIsManager(bool value) const;
    AppUser withViewAllRecords(bool value) const;
    AppUser withViewFinancialRecords(bool value) const;
    AppUser withCreateQuotes(bool value) const;
    AppUser withCreateOrders(bool value) const;
    AppUser withApproveOrders(bool value) const;
    AppUser withEnterProductionStages(bool value) const;
    AppUser withEnterAssemblyAndDelivery(bool value) const;
    AppUser withMustChangePassword(bool value) const;
    // All seven permissions set.
    AppUser withAllPermissions() const;

    friend bool operator==(const AppUser &, const AppUser &) = default;

private:
    QString id_;
    QString name_;
    QString email_;
    std::optional<QString> profilePhotoUrl_;
    std::optional<QString> profilePhotoBase64_;
    bool isRoot_ = false;
    bool isManager_ = false;
    bool viewAllRecords_ = false;
    bool viewFinancialRecords_ = false;
    bool createQuotes_ = false;
    bool createOrders_ = false;
    bool approveOrders_ = false;
    bool enterProductionStages_ = false;
    bool enterAssemblyAndDelivery_ = false;
    bool mustChangePassword_ = false;
};

} // namespace features::auth
