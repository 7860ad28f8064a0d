#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/payment_type_config.h"
#include "core/models/thickness_rules.h"
#include "core/models/volume_pricing_tier.h"

#include <QList>
#include <QStringList>

namespace core {

// The organisation-wide pricing and production settings of a tenant as one value: what the
// tenant's organisation settings document holds, what the local cache holds, and what the
// settings store shows. Never changed after construction; "changing" it builds a new one.
class OrganizationSettings {
public:
    struct Fields {
        double fullModuleWidth = 1080;
        double fullModuleLength = 1080;
        double halfModuleWidth = 540;
        double halfModuleLength = 1080;
        double kdvRate = 20;
        double usdRate = 46;
        double eurRate = 53;
        double maxDiscountRate = 20;
        double defaultProfitability = 25;
        QList<PaymentTypeConfig> paymentTypes;
        QStringList productionStages;
        QList<VolumePricingTier> volumePricingTiers;
        ThicknessRules thicknessRules;
        BomUnitPriceParameters priceParams;
        qint64 settingsRevision = 0;
    };

    explicit OrganizationSettings(Fields fields);

    // Sac Kesim, Büküm, Kaynak, Kumlama, Boya, Su Testi, Montaj, Sevkiyat.
    static QStringList defaultProductionStages();
    // The built-in settings with revision 0; the single volume tier gets a fresh id each time.
    static OrganizationSettings defaults();

    OrganizationSettings withRevision(qint64 revision) const;


    const Fields &fields() const { return fields_; }
    double fullModuleWidth() const { return fields_.fullModuleWidth; }
    double fullModuleLength() const { return fields_.fullModuleLength; }
    double halfModuleWidth() const { return fields_.halfModuleWidth; }
    double halfModuleLength() const { return fields_.halfModuleLength; }
    double kdvRate() const { return fields_.kdvRate; }
    double usdRate() const { return fields_.usdRate; }
    double eurRate() const { return fields_.eurRate; }
    double maxDiscountRate() const { return fields_.maxDiscountRate; }
    double defaultProfitability() const { return fields_.defaultProfitability; }
    const QList<PaymentTypeConfig> &paymentTypes() const { return fields_.paymentTypes; }
    const QStringList &productionStages() const { return fields_.productionStages; }
    const QList<VolumePricingTier> &volumePricingTiers() const { return fields_.volumePricingTiers; }
    const ThicknessRules &thicknessRules() const { return fields_.thicknessRules; }
    const BomUnitPriceParameters &priceParams() const { return fields_.priceParams; }
    qint64 settingsRevision() const { return fields_.settingsRevision; }

private:
    Fields fields_;
};

} // namespace core
