#pragma once

#include "cloud/documents/value.h"

#include <QString>

namespace core {

// Maps one sign-in (the authentication user id) to its tenant, outside every tenant: which
// company and product it works in, whether it may sign in at all, and whether it must verify
// its e-mail address first. Stored as global_users/{id}.
class GlobalUser {
public:
    static constexpr const char *kCompanyIdKey = "companyId";
    static constexpr const char *kEmailKey = "email";
    static constexpr const char *kProductIdKey = "productId";
    static constexpr const char *kIsActiveKey = "isActive";
    static constexpr const char *kEmailVerificationRequiredKey = "emailVerificationRequired";
    static constexpr const char *kDefaultProductId = "modular_tank";

    GlobalUser(QString id, QString companyId, QString email,
               QString productId = QString::fromLatin1(kDefaultProductId), bool isActive = true,
               bool emailVerificationRequired = false);

    // Absent (or null) keys take their defaults; a key holding another type raises
    // FormatException.
    static GlobalUser fromFirestore(const QString &documentId, const cloud::MapValue &data);
    // The stored fields without "updatedAt". "emailVerificationRequired" is written only when
    // true, so a merge write never clears a stored true.
    cloud::MapValue toFirestore() const;

    const QString &id() const { return id_; }
    const QString &companyId() const { return companyId_; }
    const QString &email() const { return email_; }
    const QString &productId() const { return productId_; }
    bool isActive() const { return isActive_; }
    bool emailVerificationRequired() const { return emailVerificationRequired_; }

    GlobalUser withCompanyId(QString companyId) const;
    GlobalUser withEmail(QString email) const;
    GlobalUser withProductId(QString productId) const;
    GlobalUser withIsActive(bool isActive) const;
    GlobalUser withEmailVerificationRequired(bool required) const;

    friend bool operator==(const GlobalUser &, const GlobalUser &) = default;

private:
    QString id_;
    QString companyId_;
    QString email_;
    QString productId_;
    bool isActive_;
    bool emailVerificationRequired_;
};

} // namespace core
