#pragma once

#include "cloud/documents/value.h"
#include "core/models/organization_settings.h"

namespace core {

// The organisation settings as the fields of the tenant's document
// ({productRoot}/organization_settings/global).
class OrganizationSettingsFirestore {
public:
    static constexpr const char *kFullModuleWidth = "fullModuleWidth";
    static constexpr const char *kFullModuleLength = "fullModuleLength";
    static constexpr const char *kHalfModuleWidth = "halfModuleWidth";
    static constexpr const char *kHalfModuleLength = "halfModuleLength";
    static constexpr const char *kKdvRate = "kdvRate";
    static constexpr const char *kUsdRate = "usdRate";
    static constexpr const char *kEurRate = "eurRate";
    static constexpr const char *kMaxDiscountRate = "maxDiscountRate";
    static constexpr const char *kDefaultProfitability = "defaultProfitability";
    static constexpr const char *kPaymentTypes = "paymentTypes";
    static constexpr const char *kPaymentTypeConfigs = "paymentTypeConfigs";
    static constexpr const char *kProductionStages = "productionStages";
    static constexpr const char *kVolumePricingTiers = "volumePricingTiers";
    static constexpr const char *kThicknessRules = "thicknessRules";
    static constexpr const char *kSettingsRevision = "settingsRevision";
    static constexpr const char *kPriceParams = "priceParams";
    static constexpr const char *kUpdatedAt = "updatedAt";

    // The sixteen fields; the payment types go out twice, as labels and as full maps, so older
    // readers still find their labels. "updatedAt" is added by whoever writes.
    static cloud::MapValue toFirestore(const OrganizationSettings &settings);
    // Never fails on content: every field that is missing or unusable takes its default.
    static OrganizationSettings fromFirestore(const cloud::MapValue &data);
};

} // namespace core
