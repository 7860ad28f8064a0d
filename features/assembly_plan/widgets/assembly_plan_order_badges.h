#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <functional>

class QWidget;

namespace features::assembly_plan {

// The orders list's volume badge, drawn on the link sheet's order rows. It is the orders screens'
// own piece, so the application hands it over here at start-up; until then a plain text stands in.
class AssemblyPlanOrderBadges {
public:
    struct Factories {
        // The volume figure over "m³".
        std::function<QWidget *(const QString &volumeText)> volume;
    };

    static void install(Factories factories);
    static QWidget *volume(const QString &volumeText);
};

} // namespace features::assembly_plan
