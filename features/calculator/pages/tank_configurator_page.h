#pragma once

#include "features/calculator/models/configurator_pricing_access.h"
#include "features/calculator/models/revision_request_context.h"
#include "features/features_namespace.h"

#include <QPointer>
#include <QProperty>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;

namespace features::calculator {

// The configurator screen: the controls, the drawing, the volume, the sheet thicknesses, the
// installation space, the price and the way on to an offer, arranged for the width at hand. It
// holds no tank values of its own; every piece follows the configurator controller.
//
// In the shell's tab it is framed as a tab page and returns to its top whenever the tab is
// selected. With a revision context it edits an order's tank in a pushed page instead.
class TankConfiguratorPage : public QWidget {
    Q_OBJECT

public:
    enum class Layout { wide, medium, mobileLandscape, mobile };

    // The shell's configurator tab.
    explicit TankConfiguratorPage(QWidget *parent = nullptr);
    // An order's tank being revised; without a pricing access nobody sees prices.
    TankConfiguratorPage(RevisionRequestContext revision, std::shared_ptr<ConfiguratorPricingAccess> pricing,
                         QWidget *parent = nullptr);
    ~TankConfiguratorPage() override;

    // The arrangement for the width available to the page's body (both width tests strict).
    static Layout layoutFor(bool phoneLandscape, qreal availableWidth);

    bool isRevisionMode() const { return revision_.has_value(); }
    bool showsPricing() const;
    QString titleKey() const;
    Layout currentLayout() const;
    // The one vertical scroll view of whichever arrangement is shown.
    QScrollArea *scrollView() const;
    // True while this page's revision request is submitted: its action panels show progress and
    // offer no action meanwhile. False at start.
    QProperty<bool> &revisionSubmitting() { return revisionSubmitting_; }

private:
    void setUpFrame();
    void onSelectedTab(int tab);

    std::optional<RevisionRequestContext> revision_;
    std::shared_ptr<ConfiguratorPricingAccess> pricing_;
    QProperty<bool> revisionSubmitting_{false};
    class Body;
    Body *body_ = nullptr;
};

} // namespace features::calculator
