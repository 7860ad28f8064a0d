/*
 * Makes the volume badge for an order row, either through a factory installed at run time or as a
 * plain two-line label. The installed set lives in one static object shared by install, the audit
 * hook and the badge call, so a new factory affects badges made afterwards and leaves existing
 * ones alone.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_plan_order_badges.h"

#include "common/widgets/vyrel_text_label.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include "core/startup/hook_audit.h"

namespace features::assembly_plan {

namespace {

AssemblyPlanOrderBadges::Factories &factories()
{
    // Built on first use, so it is ready even for code that runs during static initialisation.
    static AssemblyPlanOrderBadges::Factories installed;
    return installed;
}

const core::HookAudit::Registration assemblyPlanOrderBadgesAudit("AssemblyPlanOrderBadges",
                                                                 [](core::HookAudit::Sheet &sheet) {
                                                                     sheet.coversStruct<AssemblyPlanOrderBadges::Factories>();
                                                                     sheet.hook("volume", factories().volume);
                                                                 });

QLabel *plainBadge(const QString &text)
{
    QLabel *label = makeVyrelLabel(text, VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(600));
    label->setAlignment(Qt::AlignCenter);
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::foreground);
    return label;
}

} // namespace

// Replaces the whole set: installing one with an empty volume function brings the plain label
// back.
void AssemblyPlanOrderBadges::install(Factories installed) { factories() = std::move(installed); }

QWidget *AssemblyPlanOrderBadges::volume(const QString &volumeText)
{
    if (factories().volume)
        return factories().volume(volumeText);
    QLabel *label = plainBadge(volumeText + QStringLiteral("\nm³"));
    label->setObjectName(QStringLiteral("orderVolumeBadge"));
    return label;
}

} // namespace features::assembly_plan
