#pragma once

#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"

#include <QStringList>

namespace features::calculator {

// Why a tank too tall for its footprint has no price: the translated rule or rules it breaks,
// the taller rule first; empty when the footprint carries the height.
QStringList heightAreaErrorMessages(const TankParametersModel &tank);

} // namespace features::calculator
