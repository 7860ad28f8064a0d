/*
 * Registers who may read and write the organisation settings document, and what shape its fields
 * may have. registerIn is the entry point: it adds a rule that sends reads to the shared member
 * checks and writes to managerWrite, attaches the schema to the same path, and declares an index
 * hint without fields. The schema is put together from small shape functions, volumeRule inside
 * thickness inside materialProfile, so a change to an inner one reaches each place that nests it.
 */
#include "features/parameters/backend/organization_settings_access_rules.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/rule_terms.h"
#include "cloud/documents/rule_context.h"
#include "core/models/organization_settings_firestore.h"

namespace features::parameters {

namespace {

using namespace cloud::rule_terms;

// The decision rests on the caller and the company alone; the content of the write is not looked
// at here, that being left to the schema. The variable "c" is the {c} segment of the rule's path,
// so renaming the segment means renaming it here too. foundingWrite is asked only when the caller
// is neither manager nor root.
bool managerWrite(RuleContext &ctx, const Vars &v, const Write &)
{
    const QString c = v[QStringLiteral("c")];
    return ctx.isManagerOrRoot(c) || Checks::foundingWrite(ctx, c);
}

using cloud::FieldSchema;
using cloud::FieldShape;
using Keys = core::OrganizationSettingsFirestore;

// One limit shared by the payment types, their configs, the production stages, the volume tiers,
// the price parameters and the volume rules, so changing it moves them all.
constexpr int kMaxListLength = 200;
constexpr int kMaxLabelLength = 200;

// One step of a thickness that depends on the tank's volume.
FieldShape volumeRule()
{
    return FieldShape::record({
        {"thresholdM3", FieldShape::number()},
        {"belowOrEqualMm", FieldShape::number()},
        {"aboveMm", FieldShape::number()},
    });
}

// A thickness in millimetres, fixed or by the tank's volume.
FieldShape thickness()
{
    // Either form is accepted: a plain number such as 1.5, or a record whose volumeRules list
    // holds steps such as thresholdM3 10, belowOrEqualMm 1.5, aboveMm 2.
    return FieldShape::number() | FieldShape::record({{"volumeRules", FieldShape::list(volumeRule(), kMaxListLength)}});
}

// One material's thicknesses (the form of MaterialThicknessProfile::toJson).
FieldShape materialProfile()
{
    // Rows by the tank's height in modules.
    const auto byK = [](const FieldShape &item) { return FieldShape::entries(FieldShape::list(item, 16), 16, 4); };
    // byK makes a keyed map whose values are lists of the given shape. The normal layers pass
    // thickness() and so may vary by volume, while the official layers and the official roof take
    // plain numbers only.
    return FieldShape::record({
        {"roofNormalMm", thickness()},
        {"roofOfficialMm", FieldShape::number()},
        {"normalLayerMmByK", byK(thickness())},
        {"officialLayerMmByK", byK(FieldShape::number())},
        {"baseForLowK", thickness()},
        {"baseForK3Mm", thickness()},
        {"baseForK4Mm", thickness()},
        {"tensionThicknessMm", thickness()},
        {"postThicknessMm", thickness()},
        {"baseVolumeRules", FieldShape::list(volumeRule(), kMaxListLength)},
    });
}

// The settings document as OrganizationSettingsFirestore::toFirestore writes it.
FieldSchema settingsSchema()
{
    const FieldShape label = FieldShape::text(kMaxLabelLength);
    // A price per sheet thickness, keyed by the thickness to one decimal.
    const auto byThickness = [](const FieldShape &item) { return FieldShape::entries(item, 64, 16); };
    // The top-level names come from the constants of OrganizationSettingsFirestore, so a rename
    // there carries over. The nested names, such as "adjustmentPercent" or "minVolumeM3", are
    // literals and must be kept in step with the stored form by hand.
    return {
        {Keys::kFullModuleWidth, FieldShape::number()},
        {Keys::kFullModuleLength, FieldShape::number()},
        {Keys::kHalfModuleWidth, FieldShape::number()},
        {Keys::kHalfModuleLength, FieldShape::number()},
        {Keys::kKdvRate, FieldShape::number()},
        {Keys::kUsdRate, FieldShape::number()},
        {Keys::kEurRate, FieldShape::number()},
        {Keys::kMaxDiscountRate, FieldShape::number()},
        {Keys::kDefaultProfitability, FieldShape::number()},
        {Keys::kPaymentTypes, FieldShape::list(label, kMaxListLength)},
        {Keys::kPaymentTypeConfigs,
         FieldShape::list(FieldShape::record({{"label", label}, {"adjustmentPercent", FieldShape::number()}}), kMaxListLength)},
        {Keys::kProductionStages, FieldShape::list(label, kMaxListLength)},
        {Keys::kVolumePricingTiers, FieldShape::list(FieldShape::record({{"id", FieldShape::text(128)},
                                                                         {"minVolumeM3", FieldShape::number()},
                                                                         {"marginPercent", FieldShape::number()},
                                                                         {"maxDiscountPercent", FieldShape::number()}}),
                                                     kMaxListLength)},
        {Keys::kThicknessRules, FieldShape::record({{"chrome", materialProfile()}, {"galvanized", materialProfile()}})},
        {Keys::kSettingsRevision, FieldShape::whole()},
        {Keys::kPriceParams, FieldShape::list(FieldShape::record({{"key", FieldShape::text(128)},
                                                                  {"name", label},
                                                                  {"value", FieldShape::number()},
                                                                  {"currency", FieldShape::text(16)},
                                                                  {"valuesByThicknessMm", byThickness(FieldShape::number())},
                                                                  {"currenciesByThicknessMm", byThickness(FieldShape::text(16))}}),
                                              kMaxListLength)},
        {Keys::kUpdatedAt, FieldShape::time()},
    };
}

} // namespace

void OrganizationSettingsAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    // The last check takes what managerWrite takes and, failing that, also a caller for whom
    // unverifiedFounder holds in the same company; the two checks before it use managerWrite as it
    // is.
    registry.rules().add(Rule{"companies/{c}/{product}/root/organization_settings/{doc}", Checks::memberRead, Checks::memberList, managerWrite,
        managerWrite, [](RuleContext &ctx, const Vars &v, const Write &w) {
            return managerWrite(ctx, v, w) || Checks::unverifiedFounder(ctx, v[QStringLiteral("c")]);
        }});
    // The path repeats the one in the rule above; the two literals have to change together for the
    // schema to cover the same documents.
    registry.rules().setFieldSchema(QStringLiteral("companies/{c}/{product}/root/organization_settings/{doc}"), settingsSchema());
    // One document per product ("global"), read by its id: no list filters or sorts its many
    // fields, so none of them earns index rows on every save.
    registry.addIndexHint({QStringLiteral("organization_settings"), {}, {}});
}

} // namespace features::parameters
