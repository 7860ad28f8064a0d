#pragma once

#include "features/calculator/models/tank_configurator_preferences_model.h"
#include "features/features_namespace.h"

#include <QCoroTask>

#include <optional>

namespace features::calculator {

// Reads and writes the configurator's remembered tank in the local preferences. Failures never
// reach the caller: they are written to the debug log, a failed load reads as nothing stored.
class TankConfiguratorPreferencesService {
public:
    static TankConfiguratorPreferencesService &instance();

    // The stored record, or nothing when none is stored or the stored text is no JSON object.
    QCoro::Task<std::optional<TankConfiguratorPreferencesModel>> load();
    QCoro::Task<void> save(TankConfiguratorPreferencesModel record);

    // The synchronous steps behind the two tasks.
    std::optional<TankConfiguratorPreferencesModel> loadNow();
    void saveNow(const TankConfiguratorPreferencesModel &record);

private:
    TankConfiguratorPreferencesService() = default;
};

} // namespace features::calculator
