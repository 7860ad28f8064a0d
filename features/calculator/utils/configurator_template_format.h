#pragma once

#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::calculator {

// The texts the template lists and the editor show, in the application language.
namespace configurator_template_format {

// "12,50 m³": the volume with two decimals.
QString volumeText(double volumeM3, const QString &language);
// One axis of the chooser's layout: a whole count as a plain integer, with a half "4,5".
QString axisLabel(int full, bool half, const QString &language);
// "4,5 × 3 × 2,5".
QString layoutText(const ConfiguratorTemplate &value, const QString &language);
// "3,5 modules (3.78 m)" — the unit in the plural only in English and only when not exactly 1.
QString dimensionSummary(int full, bool half, double metres, const QString &language);
// The administration row: volume, the description when not blank, and "2.5 x 3 x 2", joined by
// " · ".
QString parametersRowText(const ConfiguratorTemplateEntry &entry, const QString &language);

} // namespace configurator_template_format

} // namespace features::calculator
