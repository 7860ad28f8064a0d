#pragma once

#include "features/calculator/controllers/configurator_share_controller.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace common { class AppShortcutLink; }

namespace features::calculator {

// "Share price" on the price-adjustment page: one framed shortcut row that runs the share flow
// with the page's current adjustments, showing a spinner and taking no taps while it runs.
class ConfiguratorSharePriceButton : public QWidget {
    Q_OBJECT

public:
    ConfiguratorSharePriceButton(std::function<ConfiguratorSharePricingOverlay()> pricingOverlay,
                                 QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }
    AppShortcutLink *link() const { return link_; }

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    QCoro::Task<void> share();
    void setBusy(bool busy);

    std::function<ConfiguratorSharePricingOverlay()> pricingOverlay_;
    std::shared_ptr<ConfiguratorShareController> controller_;
    AppShortcutLink *link_;
    bool busy_ = false;
};

} // namespace features::calculator
