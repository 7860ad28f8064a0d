/*
 * Shows shipping and assembly as two switches and keeps them in step with the state. A switch
 * passes its new value, turned round, to the state; the changed signal then runs refresh(), which
 * writes texts, colours and switch positions for both rows from the state. Language and theme
 * changes run the same refresh(), because texts, fonts and colours are all set there.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/excluded_services_card.h"

#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "core/localization/label_translation.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/widgets/pa_card_parts.h"
#include "features/offers/pages/price_adjustment/widgets/pa_section_panel.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

ExcludedServicesCard::ExcludedServicesCard(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("excludedServicesCard"));
    // The switch shows "included"; the state keeps "excluded".
    shipping_ = makeRow(QStringLiteral("shipping"), [this](bool included) { state_->setShippingExcluded(!included); });
    // The key is the stem of the row's translation keys and object name, so it has to match the
    // entries in the label translations.
    assembly_ = makeRow(QStringLiteral("assembly"), [this](bool included) { state_->setAssemblyExcluded(!included); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    column->addWidget(shipping_.row);
    column->addWidget(PaCardParts::divider());
    column->addWidget(assembly_.row);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PaSectionPanel(QStringLiteral("excluded_services_title"), content));

    connect(state_, &PriceAdjustmentState::changed, this, &ExcludedServicesCard::refresh);
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
    VyrelThemeScope::followTheme(this, [this] { refresh(); });
}

// Builds a row with empty labels; refreshRow() fills them in. The switch starts as on, until the
// first refreshRow() sets it from the state.
ExcludedServicesCard::ServiceRow ExcludedServicesCard::makeRow(const QString &key, std::function<void(bool)> onChanged)
{
    ServiceRow row;
    row.key = key;
    row.title = new QLabel;
    row.subtitle = new QLabel;
    row.row = new AppSwitchRow(row.title, row.subtitle, true, std::move(onChanged), QMargins(16, 10, 16, 10));
    row.row->setObjectName(key + QStringLiteral("ServiceRow"));
    return row;
}

void ExcludedServicesCard::refreshRow(ServiceRow &row, bool excluded)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const QString state = excluded ? QStringLiteral("_excluded") : QStringLiteral("_included");
    // Keys are put together from stem, state and suffix: for an excluded shipping the title is
    // "shipping_excluded" and the subtitle "shipping_excluded_subtitle". A new service needs all
    // four texts.
    row.title->setText(LabelTranslation::translate(row.key + state));
    row.subtitle->setText(LabelTranslation::translate(row.key + state + QStringLiteral("_subtitle")));
    row.title->setFont(theme.typography.step(4).withSize(11).withWeight(500).font());
    row.subtitle->setFont(theme.typography.step(4).withSize(11).withWeight(400).font());
    // The label's own palette is copied, changed in one role and set again, so its other colours
    // stay. An excluded service stands out by its title alone; the subtitle is muted in both
    // cases.
    QPalette title = row.title->palette();
    title.setColor(QPalette::WindowText, excluded ? AppUiColorConstants::adjustmentAlertInk() : theme.colors.foreground);
    row.title->setPalette(title);
    QPalette subtitle = row.subtitle->palette();
    subtitle.setColor(QPalette::WindowText, theme.colors.mutedForeground);
    row.subtitle->setPalette(subtitle);
    // Takes the title just set above, so a screen reader names the switch with the current state
    // and language; it has to come after setText().
    row.row->switchControl()->setAccessibleName(row.title->text());
    row.row->setValue(!excluded);
}

void ExcludedServicesCard::refresh()
{
    refreshRow(shipping_, state_->isShippingExcluded());
    refreshRow(assembly_, state_->isAssemblyExcluded());
}

} // namespace features::offers
