/*
 * Wraps a shortcut row that starts an asynchronous share flow. A tap runs share(), which marks the
 * button busy, yields once, then hands the current price adjustments to the controller. The button
 * may be destroyed at either wait, so a guarded pointer is checked before its members are touched
 * again.
 */
#include "features/calculator/widgets/configurator_share_price_button.h"

#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "core/localization/label_translation.h"
#include "core/utils/ui_yield.h"
#include "ui/theme/app_platform_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qscopeguard.h>

namespace features::calculator {

ConfiguratorSharePriceButton::ConfiguratorSharePriceButton(
    std::function<ConfiguratorSharePricingOverlay()> pricingOverlay, QWidget *parent)
    : QWidget(parent)
    , pricingOverlay_(std::move(pricingOverlay))
{
    link_ = new AppShortcutLink(AppPlatformIcons::share(), QString(), [this] { share(); });
    VyrelThemeScope::followLanguage(link_, [this] {
        link_->setText(LabelTranslation::translate(QStringLiteral("price_share_button")));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppShortcutGroup({link_}, true, this));
}

// The flag, the spinner and the signal change together here, so listeners see the same state as
// the row.
void ConfiguratorSharePriceButton::setBusy(bool busy)
{
    busy_ = busy;
    link_->setLoading(busy);
    Q_EMIT busyChanged(busy);
}

QCoro::Task<void> ConfiguratorSharePriceButton::share()
{
    // A second tap during a running share ends here.
    if (busy_)
        co_return;
    const QPointer<ConfiguratorSharePriceButton> mounted(this);
    setBusy(true);
    // Runs on every way out after this point, exceptions included, and does nothing once the
    // button is gone.
    const auto clearBusy = qScopeGuard([mounted] {
        if (mounted)
            mounted->setBusy(false);
    });
    co_await yieldToUi();
    if (!mounted)
        co_return;
    if (!controller_)
        controller_ = std::make_shared<ConfiguratorShareController>();
    // The flow outlives the button when the page is left meanwhile.
    const std::shared_ptr<ConfiguratorShareController> controller = controller_;
    // The adjustments are read only now, after the yield, so the flow gets their latest state.
    co_await controller->shareMobilePortraitPreview(this, pricingOverlay_());
}

} // namespace features::calculator
