/*
 * Runs the actions that leave the configurator and finds the configurator page around a widget.
 * Price adjustment and the bill of materials check the user first; then these and the revision
 * configurator go through one push helper, which completes when the pushed page closes. What other
 * features supply comes from one shared hook set, looked up at each call, so an action whose hook
 * is still empty ends without effect.
 */
#include "features/calculator/utils/configurator_navigation.h"

#include "core/stores/app_settings.h"
#include "features/auth/utils/current_user.h"
#include "features/auth/utils/feature_access_policy.h"
#include "features/calculator/pages/bom_and_cost_page.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"

#include <QCoroFuture>
#include <QPointer>
#include "core/startup/hook_audit.h"

namespace features::calculator {

namespace {

ConfiguratorNavigationHooks &hooks()
{
    // Built on the first call, so the static audit registration below and the features' wiring can
    // reach it in whatever order they run.
    static ConfiguratorNavigationHooks instance;
    return instance;
}

// Both fields of the struct are listed by hand under their own names, and the set is read when the
// lambda runs, not when it is registered.
const core::HookAudit::Registration configuratorNavigationHooksAudit("ConfiguratorNavigationHooks",
                                                                     [](core::HookAudit::Sheet &sheet) {
                                                                         const ConfiguratorNavigationHooks &set = hooks();
                                                                         sheet.coversStruct<ConfiguratorNavigationHooks>();
                                                                         sheet.hook("buildPriceAdjustmentPage", set.buildPriceAdjustmentPage);
                                                                         sheet.hook("submitRevisionRequest", set.submitRevisionRequest);
                                                                     });

bool canUseConfigurator()
{
    return auth::FeatureAccessPolicy::canAccessConfigurator(auth::CurrentUser::get());
}

// `context` is used only before the wait, so the starting widget may be destroyed while the pushed
// page is open. Without a widget or a navigator nothing is built and the task completes at once.
QCoro::Task<void> pushAndWait(QWidget *context, AppPageRoute::Builder build)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(new AppPageRoute(std::move(build)));
    co_await closed;
}

} // namespace

void setConfiguratorNavigationHooks(ConfiguratorNavigationHooks value)
{
    // Replaces every entry: a hook left empty in `value` clears the one set before.
    hooks() = std::move(value);
}

ConfiguratorNavigationHooks &configuratorNavigationHooks()
{
    return hooks();
}

bool canOpenBomAndCost()
{
    return AppSettings::instance().isManager();
}

QCoro::Task<void> navigateToPriceAdjustment(QWidget *context)
{
    if (!canUseConfigurator())
        co_return;
    const std::function<QWidget *()> build = hooks().buildPriceAdjustmentPage;
    if (!build)
        co_return;
    co_await pushAndWait(context, build);
}

QCoro::Task<void> navigateToBomAndCost(QWidget *context)
{
    // The shortcut is offered to managers only; a caller that skips it is refused here too.
    if (!canOpenBomAndCost())
        co_return;
    co_await pushAndWait(context, [] { return new BomAndCostPage; });
}

// Reads `submitting` but does not set it; a null pointer counts as not submitting.
QCoro::Task<void> submitRevisionRequest(QWidget *context, RevisionRequestContext revision,
                                        const QProperty<bool> *submitting)
{
    // Who may request is the orders' rule (production and assembly staff may, without the
    // configurator tab); the hook checks it on the order.
    if (submitting && submitting->value())
        co_return;
    // A copy, because the set can be replaced during the wait. If the hook is a coroutine lambda,
    // its captures live in the function object, which this frame keeps until the request is
    // finished.
    const auto submit = hooks().submitRevisionRequest;
    if (!submit || !context)
        co_return;
    co_await submit(context, std::move(revision));
}

QCoro::Task<void> openRevisionConfigurator(QWidget *context, RevisionRequestContext revision,
                                           std::shared_ptr<ConfiguratorPricingAccess> pricing)
{
    // The builder holds its own copy of the revision, while the shared pointer hands the page the
    // caller's own pricing object.
    co_await pushAndWait(context, [revision, pricing] { return new TankConfiguratorPage(revision, pricing); });
}

QWidget *configuratorPageOf(QWidget *context)
{
    // Starts at `context` itself, so the page finds itself. Parent links also lead out of a dialog
    // to the widget that owns it.
    for (QWidget *widget = context; widget; widget = widget->parentWidget()) {
        if (auto *page = qobject_cast<TankConfiguratorPage *>(widget))
            return page;
    }
    return nullptr;
}

QProperty<bool> *revisionSubmittingOf(QWidget *page)
{
    // The cast gives null for null or another kind of page, and submitRevisionRequest accepts that
    // null.
    auto *configurator = qobject_cast<TankConfiguratorPage *>(page);
    return configurator ? &configurator->revisionSubmitting() : nullptr;
}

} // namespace features::calculator
