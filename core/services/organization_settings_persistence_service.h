#pragma once

#include "core/models/organization_settings.h"
#include "core/models/organization_settings_save_result.h"
#include "core/services/firestore_organization_settings_service.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace core {

class AppSettings;

// Keeps the organisation-wide values of the settings store in step in three places: the store,
// a local cache that lets the app start with the tenant's last known settings without a network,
// and the tenant's shared document. A revision counter in the document and in the cache decides
// whether a change seen on the document is newer than what this device knows.
//
// The cache and the known revision belong to one tenant. The cache is tagged with the tenant it
// was written for and is not used for another one, and the known revision starts again from 0
// when the tenant changes; otherwise a second firm signing in on the same desktop would be shown
// the first firm's prices, and its own changes would be ignored as "older" until its revision
// overtook the first firm's.
class OrganizationSettingsPersistenceService {
public:
    static constexpr const char *kFullModuleWidthKey = "param_full_module_width";
    static constexpr const char *kFullModuleLengthKey = "param_full_module_length";
    static constexpr const char *kHalfModuleWidthKey = "param_half_module_width";
    static constexpr const char *kHalfModuleLengthKey = "param_half_module_length";
    static constexpr const char *kRevisionKey = "organization_settings_revision";
    static constexpr const char *kKdvRateKey = "param_kdv_rate";
    static constexpr const char *kUsdRateKey = "param_usd_rate";
    static constexpr const char *kEurRateKey = "param_eur_rate";
    static constexpr const char *kMaxDiscountRateKey = "param_max_discount_rate";
    static constexpr const char *kDefaultProfitabilityKey = "param_default_profitability";
    static constexpr const char *kPaymentTypesKey = "param_payment_types";
    static constexpr const char *kPaymentTypeConfigsKey = "param_payment_type_configs";
    static constexpr const char *kProductionStagesKey = "param_production_stages";
    static constexpr const char *kVolumePricingTiersKey = "param_volume_pricing_tiers";
    static constexpr const char *kThicknessRulesKey = "param_thickness_rules";
    static constexpr const char *kPriceParamsKey = "param_price_params";
    // "<companyId>/<productId>" of the tenant the cache was written for; "" for no tenant.
    static constexpr const char *kCacheTenantKey = "organization_settings_tenant";

    // With the active tenant's document.
    OrganizationSettingsPersistenceService();
    explicit OrganizationSettingsPersistenceService(FirestoreOrganizationSettingsService remote);
    ~OrganizationSettingsPersistenceService();

    OrganizationSettingsPersistenceService(const OrganizationSettingsPersistenceService &) = delete;
    OrganizationSettingsPersistenceService &operator=(const OrganizationSettingsPersistenceService &) = delete;

    // The cached settings into the store; then, with `syncRemote` and the back end in use, the
    // tenant's document into the store and the cache, or, when the tenant has no document yet,
    // the store's values into a new one with revision 0. Remote failures leave the cached values
    // in place and are not reported; local preference failures propagate.
    QCoro::Task<void> loadInto(AppSettings &settings, bool syncRemote = true);
    // The store under the next revision, into the cache and then into the tenant's document.
    // The cache write comes first and its failure propagates; the result tells whether the
    // document got it too.
    QCoro::Task<OrganizationSettingsSaveResult> save(AppSettings &settings);
    // The store into the cache under the known revision; nothing is sent.
    void saveLocalCache(AppSettings &settings);
    // Stops a running listener, then, with the back end in use and a tenant signed in, applies
    // every newer or concurrent change of the tenant's document to the store.
    void startRemoteSync(AppSettings &settings);
    void stopRemoteSync();

    // The highest revision this process has seen or written for the current tenant.
    qint64 knownRevision() const { return knownRevision_; }
    // True while a change of the document is being applied to the store and the cache.
    bool isApplyingRemoteChange() const { return applying_; }

    // The older single profitability and discount limits follow the highest volume tier.
    static void syncLegacyPricingRatesFromTiers(AppSettings &settings);

private:
    class RemoteListener;

    static QString currentTenantKey();
    // Starts the known revision again when the tenant is not the one it was counted for.
    void adoptCurrentTenant();
    OrganizationSettings readFromPreferences() const;
    void writeToPreferences(const OrganizationSettings &settings);
    void rememberRevision(qint64 revision);
    void applyRemoteSettings(AppSettings &settings, const OrganizationSettings &record);

    FirestoreOrganizationSettingsService remote_;
    std::unique_ptr<RemoteListener> listener_;
    bool applying_ = false;
    qint64 knownRevision_ = 0;
    std::optional<QString> revisionTenant_;
    // A record that arrived while another was being applied; applied right after it.
    std::optional<OrganizationSettings> pendingRemote_;
};

} // namespace core
