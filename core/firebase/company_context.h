#pragma once

#include <QCoroTask>
#include <QString>

namespace core {

// The one tenant this process works for: the company whose documents every tenant path points
// into, and the product branch inside it. Restored from the local preferences at start-up, set
// after sign-in, forgotten when the signed-in state is cleared.
class CompanyContext {
public:
    static constexpr const char *kDefaultProductId = "modular_tank";
    static constexpr const char *kCompanyIdKey = "tenant_company_id";
    static constexpr const char *kProductIdKey = "tenant_product_id";

    static CompanyContext &instance();
    // Tests: back to the state of a fresh process (nothing resolved, the default product).
    static void resetForTesting();

    // The resolved company id; StateError while no tenant is resolved.
    QString companyId() const;
    bool isResolved() const;
    QString productId() const { return productId_; }

    // Restores the last tenant. A stored company id that could not be a path segment is refused
    // with InvalidArgumentError and leaves the tenant unresolved.
    QCoro::Task<void> loadFromCache();
    // Trims both ids (a blank product becomes the default), sets them and stores them. A blank
    // company id, or an id that could not be a path segment, is refused with
    // InvalidArgumentError before anything changes.
    QCoro::Task<void> resolve(QString companyId, QString productId);
    QCoro::Task<void> clear();

private:
    CompanyContext() = default;

    QString companyId_;
    QString productId_ = QString::fromLatin1(kDefaultProductId);
};

} // namespace core
