#pragma once
#include "features/features_namespace.h"


namespace features::calculator {

// Which thickness tables a tank takes: `resmi` for an official project, `normal` otherwise.
enum class ProjectStatus { resmi, normal };

inline ProjectStatus projectStatusOf(bool isOfficial)
{
    return isOfficial ? ProjectStatus::resmi : ProjectStatus::normal;
}

} // namespace features::calculator
