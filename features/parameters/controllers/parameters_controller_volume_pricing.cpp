/*
 * Adds, replaces or removes a single volume pricing tier, with all three paths ending in the same
 * steps: validate, set the working list, persist, roll back on failure. Each entry method prepares
 * the working list, lets the list operations build the next one and hands it to
 * applyVolumePricingTiers. An error key in the change means the list was rejected before any state
 * moved. A change with neither key nor save result means the list stayed as it was or persisting
 * gave no result.
 */
#include "features/features_namespace.h"
#include "features/parameters/controllers/parameters_controller.h"

#include "core/stores/app_settings.h"
#include "core/utils/caught.h"
#include "features/calculator/services/volume_pricing_tier_list_operations.h"
#include "features/calculator/services/volume_pricing_tier_validator.h"

#include <QPointer>

namespace features::parameters {

using calculator::VolumePricingTierListOperations;

QCoro::Task<ParametersController::VolumePricingTiersChange>
ParametersController::insertBoundedVolumePricingTier(VolumePricingTier tier)
{
    const QList<VolumePricingTier> current = prepareVolumePricingTiers(tempVolumePricingTiers());
    const QList<VolumePricingTier> next = VolumePricingTierListOperations::insertTier(current, tier);
    // A second base tier is refused by the list itself.
    if (next == current)
        co_return VolumePricingTiersChange{};
    co_return co_await applyVolumePricingTiers(next);
}

QCoro::Task<ParametersController::VolumePricingTiersChange>
ParametersController::replaceVolumePricingTierById(QString id, VolumePricingTier tier)
{
    const QList<VolumePricingTier> current = prepareVolumePricingTiers(tempVolumePricingTiers());
    const qsizetype index = VolumePricingTierListOperations::indexById(current, id);
    // An id that is not in the list ends as an empty change, not as an error.
    if (index < 0)
        co_return VolumePricingTiersChange{};
    co_return co_await applyVolumePricingTiers(VolumePricingTierListOperations::updateTierAtIndex(current, index, tier));
}

QCoro::Task<ParametersController::VolumePricingTiersChange> ParametersController::removeVolumePricingTierById(QString id)
{
    const QList<VolumePricingTier> current = prepareVolumePricingTiers(tempVolumePricingTiers());
    const qsizetype index = VolumePricingTierListOperations::indexById(current, id);
    if (index < 0)
        co_return VolumePricingTiersChange{};
    co_return co_await applyVolumePricingTiers(VolumePricingTierListOperations::removeTierAtIndex(current, index));
}

QCoro::Task<ParametersController::VolumePricingTiersChange>
ParametersController::applyVolumePricingTiers(QList<VolumePricingTier> next)
{
    if (const auto errorKey = calculator::VolumePricingTierValidator::validate(prepareVolumePricingTiers(next)))
        co_return VolumePricingTiersChange{errorKey, std::nullopt};
    // Both snapshots have to be taken before the working list is replaced, since the failure path
    // puts them back.
    const QList<VolumePricingTier> previousWorking = tempVolumePricingTiers();
    const QList<VolumePricingTier> previousStored = AppSettings::instance().volumePricingTiers();
    // The controller can be destroyed while the coroutine is suspended, so the rollback checks
    // this pointer before touching the working list.
    const QPointer<ParametersController> self(this);
    setTempVolumePricingTiers(std::move(next));
    // The exception is kept as a value because C++ forbids co_await inside a catch handler, and
    // the rollback has to await.
    Caught<std::optional<OrganizationSettingsSaveResult>> outcome = co_await caught(persistVolumePricingTiers());
    // The order of the tests matters: each dereference relies on the test before it.
    const bool failed = outcome.error || !outcome.value->has_value() || (*outcome.value)->failed();
    if (!failed)
        co_return VolumePricingTiersChange{std::nullopt, **outcome.value};
    // The firm did not get the list: neither this page nor this computer's store keeps it.
    co_await caught(AppSettings::instance().setVolumePricingTiers(previousStored));
    if (self)
        setTempVolumePricingTiers(previousWorking);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return VolumePricingTiersChange{std::nullopt, *outcome.value};
}

} // namespace features::parameters
