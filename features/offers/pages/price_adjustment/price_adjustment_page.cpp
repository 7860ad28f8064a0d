/*
 * Takes the user from adjusted prices to an offer: the page owns one PriceAdjustmentState, builds
 * a layout around it for the current width, and lets confirm() take one of three roads.
 * resizeEvent() leads through arrange() to build(), which swaps the views while the state lives
 * on. Confirming applies the pricing to the configurator, then either opens the create-offer form
 * or saves in a coroutine that raises a saving flag, waits, lowers it and pops the route with the
 * stored offer. A failed save leaves the page open. The destructor calls closePage() on the state,
 * whichever way the page goes.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"

#include "common/dashboard/zoziv_dashboard_constants.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/money_rounding.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_mobile_layout.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_wide_layout.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <cmath>
#include <QVBoxLayout>
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

// A function-local static is built at the first call, so the audit registration below and
// setRevisionOfferAttacher() can reach it in whatever order static objects are set up. It starts
// empty.
PriceAdjustmentPage::RevisionOfferAttacher &revisionOfferAttacher()
{
    static PriceAdjustmentPage::RevisionOfferAttacher attacher;
    return attacher;
}

const core::HookAudit::Registration priceAdjustmentPageAudit("PriceAdjustmentPage", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("revisionOfferAttacher", revisionOfferAttacher());
});

// A revision context wins over an edit context. The public constructors fill in at most one of
// them, and none means a new offer; confirm() tests them in the same order.
PriceAdjustmentMode modeOf(const std::optional<EditOfferContext> &edit, const std::optional<RevisionOfferContext> &revision)
{
    if (revision)
        return PriceAdjustmentMode::revisionOffer;
    if (edit)
        return PriceAdjustmentMode::editOffer;
    return PriceAdjustmentMode::newOffer;
}

// Storing the revision offer and attaching it to its order run to their end whether or not the
// page is still there.
QCoro::Task<Caught<Offer>> saveAndAttachRevisionOffer(RevisionOfferContext context, double unitPriceExclVatTl)
{
    CreateOfferController controller(unitPriceExclVatTl);
    Caught<Offer> saved = co_await caught(controller.saveRevisionOfferFromContext(context));
    // With no attacher installed the stored offer is the result. When attaching fails, the result
    // becomes an error without a value, so the caller reports it and keeps the page open although
    // the offer is stored.
    if (!saved.error && revisionOfferAttacher()) {
        const Caught<void> attached = co_await caught(revisionOfferAttacher()(context, *saved.value));
        // A stored revision offer stays; a new confirm replaces it.
        if (attached.error)
            saved = Caught<Offer>{std::nullopt, attached.error};
    }
    co_return saved;
}

} // namespace

void PriceAdjustmentPage::setRevisionOfferAttacher(RevisionOfferAttacher attacher)
{
    revisionOfferAttacher() = std::move(attacher);
}

PriceAdjustmentPage::PriceAdjustmentPage(QWidget *parent)
    : PriceAdjustmentPage(std::nullopt, std::nullopt, parent)
{
}

PriceAdjustmentPage::PriceAdjustmentPage(EditOfferContext editOfferContext, QWidget *parent)
    : PriceAdjustmentPage(std::move(editOfferContext), std::nullopt, parent)
{
}

PriceAdjustmentPage::PriceAdjustmentPage(RevisionOfferContext revisionOfferContext, QWidget *parent)
    : PriceAdjustmentPage(std::nullopt, std::move(revisionOfferContext), parent)
{
}

// The three public constructors end here. Members are initialised in the order the class declares
// them, so state_ has to stay declared after both contexts, and modeOf() must read the members,
// not the moved-from parameters.
PriceAdjustmentPage::PriceAdjustmentPage(std::optional<EditOfferContext> edit,
                                         std::optional<RevisionOfferContext> revision, QWidget *parent)
    : QWidget(parent)
    , editOfferContext_(std::move(edit))
    , revisionOfferContext_(std::move(revision))
    , state_(new PriceAdjustmentState(modeOf(editOfferContext_, revisionOfferContext_), this))
{
    setObjectName(QStringLiteral("priceAdjustmentPage"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // Whatever route carries the page, no back request leaves it while a save runs.
    connect(state_, &PriceAdjustmentState::changed, this,
            [this] { setProperty(AppPageRoute::kHoldsBackNavigationProperty, state_->isSaving()); });
    // The comparison previews today's price, so it needs the finished state and comes last.
    if (editOfferContext_)
        state_->setOfferPriceChange(offerPriceChangeAtStart(editOfferContext_->offer, *state_));
}

std::optional<OfferPriceChange> PriceAdjustmentPage::offerPriceChangeAtStart(const Offer &offer,
                                                                             const PriceAdjustmentState &state)
{
    // The edit starts from the offer's own terms on today's price list; when that list or the
    // rates moved since, the same terms give another price than the customer was quoted.
    if (calculator::tankConfigController().displayCurrency() != offer.currency)
        return std::nullopt;
    // priceInclVat covers the whole quantity while the preview is for one tank, so it is divided
    // first: 3000 for 3 tanks gives 1000.00. A quantity of zero or less counts as 1, which avoids
    // dividing by zero.
    const double quantity = offer.quantity > 0 ? double(offer.quantity) : 1.0;
    const double offerPrice = core::MoneyRounding::toCents(offer.priceInclVat / quantity);
    const double todayPrice = core::MoneyRounding::toCents(state.calculatePreviewPrices().inclVat);
    // Both prices are rounded to cents, so a real difference is about 0.01 or more, and half a
    // cent keeps floating-point noise apart from it: 1000.00 against 1000.01 is reported.
    if (std::abs(todayPrice - offerPrice) < 0.005)
        return std::nullopt;
    return OfferPriceChange{offerPrice, todayPrice, offer.currency};
}

// state_ is a child of the page and is deleted after this body has run, so it can still be called
// here.
PriceAdjustmentPage::~PriceAdjustmentPage()
{
    // Back, after a create, an edit or a revision save: the configurator loses the adjustments.
    state_->closePage();
}

// The width is tested first, so a phone held sideways still gets the phone layout when it is no
// wider than the limit. The limit itself counts as phone width.
PriceAdjustmentPage::Layout PriceAdjustmentPage::layoutFor(qreal availableWidth, bool phoneLandscape)
{
    if (availableWidth <= PriceAdjustmentConstants::kPhoneLayoutMaxWidth)
        return Layout::mobile;
    if (phoneLandscape)
        return Layout::mobileLandscape;
    return Layout::wide;
}

void PriceAdjustmentPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PriceAdjustmentPage::arrange()
{
    const Layout wanted = layoutFor(width(), ZozivDashboardConstants::isPhoneLandscape(this));
    // layout_ is empty until the first resize, so that one builds in any case. Later resizes
    // rebuild when they cross into another layout; within one layout the widgets stay.
    if (layout_ == wanted)
        return;
    layout_ = wanted;
    build(wanted);
}

void PriceAdjustmentPage::build(Layout layout)
{
    const auto onConfirm = [this] { confirm(); };
    QWidget *scaffold = nullptr;
    if (layout == Layout::mobile) {
        // The phone layout carries its own title band in its collapsing header.
        layoutWidget_ = new PriceAdjustmentMobileLayout(state_, onConfirm, [this] { requestBack(); });
        scaffold = new AppPageScaffold(layoutWidget_);
    } else {
        auto *header = new AppNestedPageHeader(QString(), std::nullopt, {}, true, [this] { requestBack(); });
        VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("price_adjustment_title"));
        layoutWidget_ = layout == Layout::wide ? new PriceAdjustmentWideLayout(state_, onConfirm)
                                               : new PriceAdjustmentMobileLandscapeLayout(state_, onConfirm);
        scaffold = new AppPageScaffold(layoutWidget_, header, AppGlassInsetMode::mediaQuery);
    }
    // The old arrangement goes once the new one is in place; the state and its texts stay.
    QLayout *frame = this->layout();
    // takeAt() hands back the layout item but leaves the widget a child of the page, so both have
    // to be disposed of. deleteLater() puts off the widget's end until control is back in the
    // event loop, in case one of its handlers is still running.
    while (QLayoutItem *item = frame->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    frame->addWidget(scaffold);
}

void PriceAdjustmentPage::requestBack()
{
    if (state_->isSaving())
        return;
    AppNavigator::popRouteOf(this);
}

void PriceAdjustmentPage::confirm()
{
    if (!state_->canConfirm())
        return;
    if (revisionOfferContext_) {
        // The unit price is the one on screen at the moment of the confirm.
        const double unitPrice = state_->calculatePreviewPrices().finalPriceTl;
        state_->applyTempPricingToConfigurator();
        // The context is copied into the coroutine, so the page keeps its own for another confirm
        // after a failed save.
        DetachedTask::start(saveRevisionOfferAndPop(*revisionOfferContext_, unitPrice));
        return;
    }
    if (editOfferContext_) {
        state_->applyTempPricingToConfigurator();
        DetachedTask::start(saveEditedOfferAndPop(*editOfferContext_));
        return;
    }
    DetachedTask::start(navigateToCreateOfferPage());
}

QCoro::Task<void> PriceAdjustmentPage::navigateToCreateOfferPage()
{
    state_->applyTempPricingToConfigurator();
    const double unitPrice = state_->calculatePreviewPrices().finalPriceTl;
    // This page stays underneath: going back from the form finds every input as it was.
    co_await CreateOfferPage::open(this, unitPrice);
}

QCoro::Task<void> PriceAdjustmentPage::saveEditedOfferAndPop(EditOfferContext context)
{
    if (state_->isSavingEditedOffer())
        co_return;
    PriceAdjustmentState *state = state_;
    // The flag goes up before the first co_await, so a second confirm during the wait finds it and
    // returns at the check above.
    state->setSavingEditedOffer(true);
    // The code after each co_await uses the page and its state, so both waits are tied to the page
    // through whileAlive.
    co_await whileAlive(this, yieldToUi());
    const PriceAdjustmentPreview preview = state->calculatePreviewPrices();
    const Caught<Offer> saved = co_await whileAlive(
        this, caught(EditOfferController::saveEditedOffer(std::move(context), preview.exclVat, preview.inclVat)));
    // Lowered before the outcome is looked at: left up after a failure, it would make the next
    // confirm return at the first check.
    state->setSavingEditedOffer(false);
    if (saved.error) {
        // The page stays open with its inputs.
        AppErrorHandler::presentAfterFrame(saved.error);
        co_return;
    }
    AppNavigator::popRouteOf(this, QVariant::fromValue(*saved.value));
}

QCoro::Task<void> PriceAdjustmentPage::saveRevisionOfferAndPop(RevisionOfferContext context, double unitPriceExclVatTl)
{
    if (state_->isSavingRevisionOffer())
        co_return;
    PriceAdjustmentState *state = state_;
    state->setSavingRevisionOffer(true);
    co_await whileAlive(this, yieldToUi());
    // The inner coroutine holds its own copies of context and price and does not touch the page.
    // The price is the one confirm() read, not a new calculation after the wait.
    const Caught<Offer> saved = co_await whileAlive(this, saveAndAttachRevisionOffer(context, unitPriceExclVatTl));
    state->setSavingRevisionOffer(false);
    if (saved.error) {
        bool conflict = false;
        // An exception_ptr shows its type only when rethrown. The empty catch-all loses nothing,
        // as saved.error still holds the exception for the handler below.
        try {
            std::rethrow_exception(saved.error);
        } catch (const RevisionOfferConflictException &) {
            conflict = true;
        } catch (...) {
        }
        if (conflict)
            AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("order_revision_offer_conflict")),
                              AppSnackBarType::alert);
        else
            AppErrorHandler::presentAfterFrame(saved.error);
        co_return;
    }
    // The route's result is the stored offer, whereas requestBack() pops without one.
    AppNavigator::popRouteOf(this, QVariant::fromValue(*saved.value));
}

} // namespace features::offers
