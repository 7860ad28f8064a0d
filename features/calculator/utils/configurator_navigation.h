#pragma once

#include "features/calculator/models/configurator_pricing_access.h"
#include "features/calculator/models/revision_request_context.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QProperty>

#include <functional>
#include <memory>

class QWidget;

namespace features::calculator {

// The ways out of the configurator that belong to other features' screens. The application
// sets them when it wires the features together; until then the configurator keeps to itself:
// price adjustment and a revision request do nothing.
struct ConfiguratorNavigationHooks {
    // The price-adjustment page for a new offer.
    std::function<QWidget *()> buildPriceAdjustmentPage;
    // Submits the order revision request of the configurator page `context` (any widget of it)
    // and closes it; checks the signed-in user's right to request first.
    std::function<QCoro::Task<void>(QWidget *context, RevisionRequestContext revision)> submitRevisionRequest;
};

// Each feature sets its own entry (`configuratorNavigationHooks().buildPriceAdjustmentPage =
// ...`), so the wiring of one leaves the other's in place. Tests replace the whole set.
ConfiguratorNavigationHooks &configuratorNavigationHooks();
void setConfiguratorNavigationHooks(ConfiguratorNavigationHooks hooks);

// The bill of materials shows the firm's costs: managers only.
bool canOpenBomAndCost();

// Each takes the page the action starts from (its navigator, and whether it is still open).
// Price adjustment: only for a user who may use the configurator; waits until the page closes.
QCoro::Task<void> navigateToPriceAdjustment(QWidget *context);
// The bill-of-materials page: only for a manager; waits until the page closes.
QCoro::Task<void> navigateToBomAndCost(QWidget *context);
// Only while `submitting`, the page's own state of its request, is not set (none: the page
// tracks no submission). The hook decides whether the signed-in user may request.
QCoro::Task<void> submitRevisionRequest(QWidget *context, RevisionRequestContext revision,
                                        const QProperty<bool> *submitting);

// The configurator page in revision mode for `revision`, above the page of `context`; prices
// as `pricing` allows. Completes when it closes.
QCoro::Task<void> openRevisionConfigurator(QWidget *context, RevisionRequestContext revision,
                                           std::shared_ptr<ConfiguratorPricingAccess> pricing);
// The configurator page that holds `context` (any widget of it), or none.
QWidget *configuratorPageOf(QWidget *context);
// Whether the revision request of configurator page `page` is being submitted, which its
// actions show; none for anything but such a page.
QProperty<bool> *revisionSubmittingOf(QWidget *page);

} // namespace features::calculator
