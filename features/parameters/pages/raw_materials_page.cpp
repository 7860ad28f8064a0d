/*
 * Supplies the price editor page with the raw materials: the controller provides the prices, takes
 * the edits and saves them, while the base class does the layout and the save sequence. Above the
 * list stand a note and, if an opener is installed, a link to the thickness rules.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/raw_materials_page.h"

#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/parameters/controllers/raw_materials_controller.h"
#include "features/parameters/pages/parameters_page.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>

namespace features::parameters {

namespace {

// The label has no parent yet; build adds it to the form's layout, which takes it over.
QLabel *movedNote()
{
    auto *note = new QLabel;
    note->setObjectName(QStringLiteral("rawMaterialsSteelNote"));
    note->setWordWrap(true);
    VyrelThemeScope::translateLabel(note, QStringLiteral("thickness_rules_raw_materials_moved"));
    VyrelThemeScope::followTheme(note, [note] {
        note->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font());
    });
    VyrelThemeScope::colorLabel(note, &VyrelColorScheme::mutedForeground);
    return note;
}

} // namespace

RawMaterialsPage::RawMaterialsPage(QWidget *parent)
    : PriceParametersEditorPage(parent)
    , controller_(new RawMaterialsController(this))
{
    setObjectName(QStringLiteral("rawMaterialsPage"));
    // Comes before build, which reads controller->parameters() at once to fill the list card.
    controller_->initialize();
    QList<QWidget *> leading;
    // The thickness rules page installs its opener on the parameters page; without one there is
    // nothing to link to.
    if (const ParametersPage::PageOpener openThicknessRules = ParametersPage::linkOpener(ParametersPage::Link::thicknessRules)) {
        // The opener is looked up once and copied into the link. If none is installed at this
        // moment, thicknessRulesLink_ stays null for the life of this page.
        thicknessRulesLink_ = new AppShortcutLink(std::nullopt, LabelTranslation::translate(QStringLiteral("thickness_rules_title")),
                                                  [this, openThicknessRules] { DetachedTask::start(openThicknessRules(this)); });
        thicknessRulesLink_->setObjectName(QStringLiteral("rawMaterialsThicknessRulesLink"));
        // The link was given a finished string, so its text has to be set again when the language
        // changes.
        VyrelThemeScope::followLanguage(thicknessRulesLink_, [link = thicknessRulesLink_] {
            link->setText(LabelTranslation::translate(QStringLiteral("thickness_rules_title")));
        });
        leading.append(new AppShortcutGroup({thicknessRulesLink_}, true));
    }
    leading.append(movedNote());
    // The lambdas capture this pointer rather than the page. The controller is the page's child
    // and config_ a member of the page, so both share its lifetime.
    RawMaterialsController *controller = controller_;
    // The fields are filled by position and must follow the order in Config. The first two are
    // both strings: swapped, they would still compile, and the header would show the saved
    // message.
    build(Config{
        QStringLiteral("raw_materials_title"),
        QStringLiteral("raw_materials_saved"),
        [controller] { return controller->parameters(); },
        [controller](const QString &key, double value, PriceCurrency currency, bool isValid) {
            controller->updateParameter(key, value, currency, isValid);
        },
        [controller] { return controller->canSave(); },
        [controller] { return controller->save(); },
        leading,
    });
    settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                            QStringLiteral("parameters_manager_only"));
}

RawMaterialsPage::~RawMaterialsPage() = default;

QCoro::Task<void> RawMaterialsPage::open(QWidget *context)
{
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"), [] { return new RawMaterialsPage; });
}

} // namespace features::parameters
