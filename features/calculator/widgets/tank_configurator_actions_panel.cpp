/*
 * Builds the two action buttons and keeps what they show in step with the tank and the revision
 * request. Language changes only rewrite the texts, while display and submitting changes end in
 * refresh(), which compares a snapshot of the wanted state with the last one applied and touches
 * the widgets only when they differ. Presses run the other way, through onBom() and onPrimary(),
 * which test the state again before they start a detached task.
 */
#include "features/calculator/widgets/tank_configurator_actions_panel.h"

#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/domain/tank_validator.h"
#include "features/calculator/utils/configurator_display_follow.h"
#include "features/calculator/utils/configurator_navigation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::calculator {

namespace {
constexpr char32_t kBomGlyph = 58150;
}

TankConfiguratorActionsPanel::TankConfiguratorActionsPanel(std::optional<RevisionRequestContext> revision,
                                                           QProperty<bool> *revisionSubmitting, QWidget *parent)
    : QWidget(parent)
    , revision_(std::move(revision))
    , revisionSubmitting_(revisionSubmitting)
{
    bomLink_ = new AppShortcutLink(AppIconData::duziva(kBomGlyph), QString(), [this] { onBom(); });
    bomLink_->setObjectName(QStringLiteral("bomShortcut"));
    bomGroup_ = new AppShortcutGroup({bomLink_}, true);
    primary_ = new AppPrimaryButtonExpanded(nullptr, QString());
    primary_->setObjectName(QStringLiteral("configuratorPrimaryAction"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bomGroup_);
    // refresh() looks this spacer up as item 1 of the column, so it has to stay directly after the
    // group.
    column->addSpacing(8);
    column->addWidget(primary_);
    column->addSpacing(8);

    VyrelThemeScope::followLanguage(this, [this] {
        bomLink_->setText(LabelTranslation::translate(QStringLiteral("bom_title")));
        bomLink_->setAccessibleName(bomLink_->text());
        primary_->setText(LabelTranslation::translate(revision_ ? QStringLiteral("order_revision_submit_request")
                                                                : QStringLiteral("price_and_quote_btn")));
    });
    // The notifier is kept in a member because a QPropertyNotifier drops its callback when it is
    // destroyed; a local one would end with the constructor. Without a property nothing is
    // connected and isSubmitting() stays false.
    if (revisionSubmitting_)
        submittingNotifier_ = revisionSubmitting_->addNotifier([this] { refresh(); });
    followConfiguratorDisplay(this, [this] { refresh(); });
}

bool TankConfiguratorActionsPanel::canProceed()
{
    const TankConfiguratorController &c = tankConfigController();
    return c.isValid() && !TankValidator().hasHeightAreaError(c.tankParams());
}

void TankConfiguratorActionsPanel::refresh()
{
    const bool proceed = canProceed();
    const bool submitting = isSubmitting();
    const bool showBom = canOpenBomAndCost() && !revision_;
    // The spinner colour belongs to the snapshot, so a refresh after a colour change gets past the
    // comparison even when no flag moved.
    const QColor spinner = VyrelThemeScope::current().colors.primaryForeground;
    // Most changes of the tank leave the actions as they are: nothing to lay out or paint again.
    const Shown shown{proceed, submitting, showBom, spinner};
    // shown_ starts empty and an empty optional equals no value, so the first refresh is applied
    // in full.
    if (shown_ == shown)
        return;
    shown_ = shown;
    bomGroup_->setVisible(showBom);
    // The group's spacing below goes with it.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        if (QLayoutItem *gap = column->itemAt(1); gap && gap->spacerItem())
            gap->spacerItem()->changeSize(0, showBom ? 8 : 0);
    bomLink_->setEnabled(proceed);
    bomLink_->setFocusPolicy(proceed ? Qt::StrongFocus : Qt::NoFocus);
    // While the tank cannot proceed or a request runs, an empty function replaces the handler, so
    // an earlier one does not linger on the button.
    primary_->setOnPressed(proceed && !submitting ? std::function<void()>([this] { onPrimary(); })
                                                  : std::function<void()>());
    primary_->setLoading(submitting, spinner);
    // A spacer resized after it was added to a layout takes effect only once that layout is
    // invalidated.
    if (layout())
        layout()->invalidate();
}

void TankConfiguratorActionsPanel::onPrimary()
{
    // The state may have moved since the button was last drawn.
    if (!canProceed() || isSubmitting())
        return;
    if (revision_)
        DetachedTask::start(submitRevisionRequest(this, *revision_, revisionSubmitting_));
    else
        DetachedTask::start(navigateToPriceAdjustment(this));
}

bool TankConfiguratorActionsPanel::isSubmitting() const
{
    return revisionSubmitting_ && revisionSubmitting_->value();
}

void TankConfiguratorActionsPanel::onBom()
{
    if (!canProceed())
        return;
    DetachedTask::start(navigateToBomAndCost(this));
}

} // namespace features::calculator
