#pragma once

#include "core/models/bom_price_parameter.h"
#include "core/models/organization_settings_save_result.h"
#include "core/models/payment_type_config.h"
#include "core/models/thickness_rules.h"
#include "core/models/volume_pricing_tier.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::parameters {

// The working copy behind one pricing parameter page. Each page makes its own and drops it when
// it closes; nothing is shared between pages. The values are read from the settings store once,
// when the controller is made, and written back only through the store's setters (which save the
// tenant's organisation settings document). A change made on another device while the page is
// open does not reach these copies; the next write from the page stores the page's copy.
//
// Every write reports what became of the shared document: the caller must not say "saved" when
// the result failed (the change then lives on this device only).
class ParametersController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasValidChanges READ hasValidChanges NOTIFY hasValidChangesChanged BINDABLE bindableHasValidChanges)

public:
    // The seven texts of the dimensions and rates form, each a number in the current language's
    // notation. The half module length is never edited on its own: it follows the full length.
    enum class Field { FullModuleWidth, FullModuleLength, HalfModuleWidth, HalfModuleLength, KdvRate, UsdRate, EurRate };
    Q_ENUM(Field)

    // The parsed form; a text that is not a number in the language gives no value.
    struct ParsedInputs {
        std::optional<double> fullModuleWidth;
        std::optional<double> fullModuleLength;
        std::optional<double> halfModuleWidth;
        std::optional<double> halfModuleLength;
        std::optional<double> kdvRate;
        std::optional<double> usdRate;
        std::optional<double> eurRate;
    };

    static constexpr const char *kStainlessSteelKey = "steel_stainless";
    static constexpr const char *kGalvanizedSteelKey = "steel_galvanized";

    explicit ParametersController(QObject *parent = nullptr);
    ~ParametersController() override;

    QString text(Field field) const;
    // Any edit of a text: the full length also sets the half length, then the form is validated.
    void setText(Field field, const QString &text);

    bool hasValidChanges() const { return hasValidChanges_.value(); }
    QBindable<bool> bindableHasValidChanges() { return &hasValidChanges_; }

    // Recomputes hasValidChanges: every text a valid number (sizes and rates above 0, VAT 0 or
    // more) and at least one differs from the store.
    void validateInputs();
    ParsedInputs parseInputs(const QString &languageCode) const;

    // Writes the dimensions, VAT and the two rates (a text that does not parse falls back to the
    // store's default; the half length is saved equal to the full length). No range check: the
    // page validates its form first. When the firm's document does not take them, or the write
    // throws, the store (live values and local cache) is put back as it was; setter failures
    // then propagate.
    QCoro::Task<OrganizationSettingsSaveResult> saveParameters();
    // Re-reads the two rates after a refresh of the rates card wrote them.
    void syncExchangeRateFields();

    // The payment types and production stages pages edit a copy of these and hand it here; the
    // copy becomes the working list only once the write returned without failing. A failed write
    // puts the store back as well, so nothing of the change is left anywhere and a retry of the
    // same add never appends twice.
    const QList<PaymentTypeConfig> &tempPaymentTypes() const { return tempPaymentTypes_; }
    QCoro::Task<OrganizationSettingsSaveResult> persistPaymentTypes(QList<PaymentTypeConfig> types);
    const QStringList &tempProductionStages() const { return tempProductionStages_; }
    QCoro::Task<OrganizationSettingsSaveResult> persistProductionStages(QStringList stages);

    // The tier list as edited; written whole by persistVolumePricingTiers. An invalid list is not
    // written (no value comes back); the editor validates before it calls.
    QList<VolumePricingTier> tempVolumePricingTiers() const { return tempVolumePricingTiers_.value(); }
    QBindable<QList<VolumePricingTier>> bindableTempVolumePricingTiers() { return &tempVolumePricingTiers_; }
    void setTempVolumePricingTiers(QList<VolumePricingTier> tiers) { tempVolumePricingTiers_.setValue(std::move(tiers)); }
    QCoro::Task<std::optional<OrganizationSettingsSaveResult>> persistVolumePricingTiers();

    // The tier editor's changes. Each computes the new list from the working list and writes it;
    // the working list (and the store) take it only when the write succeeded. A list the
    // validator refuses is not written and comes back as its first error key; an id that is not
    // in the list changes nothing (neither key nor result).
    struct VolumePricingTiersChange {
        std::optional<QString> errorKey;
        std::optional<OrganizationSettingsSaveResult> result;
    };
    QCoro::Task<VolumePricingTiersChange> insertBoundedVolumePricingTier(VolumePricingTier tier);
    QCoro::Task<VolumePricingTiersChange> replaceVolumePricingTierById(QString id, VolumePricingTier tier);
    QCoro::Task<VolumePricingTiersChange> removeVolumePricingTierById(QString id);

    // The thickness rules and the two steel prices as edited on the thickness rules page.
    ThicknessRules thicknessRulesDraft() const { return thicknessRulesDraft_.value(); }
    QBindable<ThicknessRules> bindableThicknessRulesDraft() { return &thicknessRulesDraft_; }
    void setThicknessRulesDraft(ThicknessRules rules) { thicknessRulesDraft_.setValue(std::move(rules)); }
    QMap<QString, BomPriceParameter> &draftSteelParams() { return draftSteelParams_; }
    QMap<QString, bool> &steelPriceValidity() { return steelPriceValidity_; }

    // The rules' first error key (nothing written), or what became of one write of the rules
    // together with the current unit prices in which only the two steel parameters are replaced.
    // A write the firm's document did not take is undone in the store, as for saveParameters.
    struct ThicknessRulesSaveOutcome {
        std::optional<QString> errorKey;
        std::optional<OrganizationSettingsSaveResult> result;
    };
    QCoro::Task<ThicknessRulesSaveOutcome> persistThicknessRules();

    // A deep copy with fresh ids where they are empty or repeated, by ascending minimum volume.
    static QList<VolumePricingTier> prepareVolumePricingTiers(const QList<VolumePricingTier> &tiers);

Q_SIGNALS:
    void hasValidChangesChanged();
    void textChanged(ParametersController::Field field);
    void tempVolumePricingTiersChanged();
    void thicknessRulesDraftChanged();

private:
    QCoro::Task<VolumePricingTiersChange> applyVolumePricingTiers(QList<VolumePricingTier> next);
    void initFieldTexts();
    void initThicknessRulesDraft();
    void setFieldFromValue(Field field, double value, int fractionDigits, const QString &languageCode);
    void reformatFieldTexts(const QString &languageCode);
    bool hasParameterChanges() const;
    static QString currentLanguageCode();

    QString texts_[7];
    QString languageCode_;
    QMetaObject::Connection localeConnection_;
    QList<PaymentTypeConfig> tempPaymentTypes_;
    QStringList tempProductionStages_;
    QMap<QString, BomPriceParameter> draftSteelParams_;
    QMap<QString, bool> steelPriceValidity_;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ParametersController, bool, hasValidChanges_, false,
                                         &ParametersController::hasValidChangesChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ParametersController, QList<VolumePricingTier>, tempVolumePricingTiers_,
                               &ParametersController::tempVolumePricingTiersChanged)
    Q_OBJECT_BINDABLE_PROPERTY(ParametersController, ThicknessRules, thicknessRulesDraft_,
                               &ParametersController::thicknessRulesDraftChanged)
};

} // namespace features::parameters
