/*
 * Keeps an editable copy of one group of unit prices and merges it back into the stored list on
 * save. A subclass chooses the group and builds each edited price, while this base tracks validity
 * by key and emits the change signal. initialize has to run first, because updateParameter ignores
 * keys that the working copy does not hold.
 */
#include "features/features_namespace.h"
#include "features/parameters/controllers/price_list_edit_controller.h"

#include "core/models/bom_unit_price_parameters.h"
#include "core/stores/app_settings.h"
#include "features/parameters/utils/price_parameters_write.h"

#include <algorithm>

namespace features::parameters {

namespace {

// The working copy's price under `key`, or none.
const BomPriceParameter *workingPrice(const QList<BomPriceParameter> &working, const QString &key)
{
    // The pointer leads into the caller's list, so it is good only while that list is unchanged.
    const auto it = std::find_if(working.cbegin(), working.cend(),
                                 [&key](const BomPriceParameter &parameter) { return parameter.key() == key; });
    return it == working.cend() ? nullptr : &*it;
}

} // namespace

PriceListEditController::PriceListEditController(QObject *parent)
    : QObject(parent)
{
}

void PriceListEditController::initialize()
{
    tempParams_ = group(AppSettings::instance().priceParams().toList());
    validity_.clear();
    for (const BomPriceParameter &parameter : std::as_const(tempParams_))
        validity_.insert(parameter.key(), true);
    Q_EMIT changed();
}

bool PriceListEditController::hasChanges() const
{
    // The comparison reads the store as it is now, not as it was at initialize, so a price saved
    // elsewhere meanwhile also counts as a difference.
    const BomUnitPriceParameters stored = AppSettings::instance().priceParams();
    return std::any_of(tempParams_.cbegin(), tempParams_.cend(), [&stored](const BomPriceParameter &working) {
        const BomPriceParameter &original = stored.parameter(working.key());
        return working.value() != original.value() || working.currency() != original.currency();
    });
}

bool PriceListEditController::isValid() const
{
    return std::none_of(validity_.cbegin(), validity_.cend(), [](bool valid) { return !valid; });
}

void PriceListEditController::updateParameter(const QString &key, double value, PriceCurrency currency, bool isValid)
{
    const auto it = std::find_if(tempParams_.begin(), tempParams_.end(),
                                 [&key](const BomPriceParameter &parameter) { return parameter.key() == key; });
    if (it == tempParams_.end())
        return;
    // An invalid entry still reaches the working copy; only this flag keeps canSave false.
    validity_.insert(key, isValid);
    *it = edited(*it, value, currency);
    Q_EMIT changed();
}

QCoro::Task<OrganizationSettingsSaveResult> PriceListEditController::save()
{
    // Starting from the current store keeps prices outside the group as they are now, not as they
    // were when the page opened.
    QList<BomPriceParameter> merged = AppSettings::instance().priceParams().toList();
    for (BomPriceParameter &stored : merged) {
        if (const BomPriceParameter *working = workingPrice(tempParams_, stored.key()))
            stored = *working;
    }
    co_return co_await PriceParametersWrite::writeOrRestore(BomUnitPriceParameters::fromList(merged));
}

} // namespace features::parameters
