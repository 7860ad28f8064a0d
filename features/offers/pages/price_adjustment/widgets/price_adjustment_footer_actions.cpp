/*
 * Holds the confirm button and, when allowed, a share button above it. refreshConfirm follows the
 * price state and the language, while refreshShare follows the signed-in user and creates or
 * deletes the button as permission comes and goes. The share button is built by a factory kept in
 * one static slot, which has to be filled before a footer is built for the button to appear at
 * once. The factory receives a callback and not a set of figures, so the adjustments are read when
 * that callback is called.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_footer_actions.h"

#include "common/widgets/app_primary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>
#include <QVBoxLayout>
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

// A function-local static is constructed on the first call, so it can be used during static
// initialisation, whatever order the source files are initialised in.
PriceAdjustmentFooterActions::SharePriceButtonFactory &shareFactory()
{
    static PriceAdjustmentFooterActions::SharePriceButtonFactory factory;
    return factory;
}

const core::HookAudit::Registration priceAdjustmentFooterAudit("PriceAdjustmentFooterActions", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("sharePriceButtonFactory", shareFactory());
});

} // namespace

// The new factory replaces the old one for the whole process. Footers that already exist are not
// told: they look at the slot again only when the current user changes.
void PriceAdjustmentFooterActions::setSharePriceButtonFactory(SharePriceButtonFactory factory)
{
    shareFactory() = std::move(factory);
}

QString PriceAdjustmentFooterActions::confirmLabelKey(const PriceAdjustmentState &state)
{
    // There is no default case, so a compiler can warn when a mode is added and not handled here.
    // newOffer leaves the switch for the return below, which also covers a value outside the enum.
    switch (state.mode()) {
    case PriceAdjustmentMode::revisionOffer: return QStringLiteral("order_revision_save_offer_action");
    case PriceAdjustmentMode::editOffer: return QStringLiteral("offer_edit_save_action");
    case PriceAdjustmentMode::newOffer: break;
    }
    return QStringLiteral("create_offer_create_offer");
}

calculator::ConfiguratorSharePricingOverlay PriceAdjustmentFooterActions::pricingOverlay(const PriceAdjustmentState &state)
{
    // The overlay is a snapshot of the state's figures; later changes to the state do not reach an
    // overlay that was already returned.
    calculator::ConfiguratorSharePricingOverlay overlay;
    overlay.discountPercent = state.discountPercent();
    overlay.discountAmountInclVat = state.discountAmountInclVat();
    overlay.additionalMarginPercent = state.additionalMarginPercent();
    overlay.additionalAmountInclVat = state.additionalAmountInclVat();
    // The price in force, not the one typed.
    overlay.manualPriceInclVat = state.manualPriceInclVat();
    overlay.isShippingExcluded = state.isShippingExcluded();
    overlay.isAssemblyExcluded = state.isAssemblyExcluded();
    overlay.paymentTypeAdjustmentPercent = state.paymentTypeAdjustmentPercent();
    return overlay;
}

PriceAdjustmentFooterActions::PriceAdjustmentFooterActions(PriceAdjustmentState *state, bool allowPriceShare,
                                                           std::function<void()> onConfirm, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , allowPriceShare_(allowPriceShare)
    , onConfirm_(std::move(onConfirm))
    , confirm_(new AppPrimaryButtonExpanded({}, QString()))
{
    setObjectName(QStringLiteral("priceAdjustmentFooterActions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PriceAdjustmentConstants::kGap);
    confirm_->setObjectName(QStringLiteral("price_adjustment_confirm_button"));
    confirm_->setFixedHeight(PriceAdjustmentConstants::kConfirmButtonHeight);
    column->addWidget(confirm_);

    connect(state_, &PriceAdjustmentState::changed, this, &PriceAdjustmentFooterActions::refreshConfirm);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, &PriceAdjustmentFooterActions::refreshShare);
    VyrelThemeScope::followLanguage(this, [this] { refreshConfirm(); });
    // The signal above reports only later changes of the user, so the first decision about the
    // button has to be made here.
    refreshShare();
}

void PriceAdjustmentFooterActions::refreshShare()
{
    // All three must hold: the page allows sharing, a factory is set and the current user has the
    // right. The factory test also guards the call below, since calling an empty std::function
    // throws.
    const bool wanted = allowPriceShare_ && shareFactory()
                        && auth::UserEditPolicy::canShareConfiguratorPrice(auth::AuthController::instance().currentUser());
    // Nothing is done when the button already matches the wish, so repeated user signals neither
    // rebuild it nor add a second one.
    if (wanted == (share_ != nullptr))
        return;
    if (!wanted) {
        delete share_;
        // The null pointer is how this method and shareButton() know that there is no button, so
        // it must be cleared along with the delete.
        share_ = nullptr;
        return;
    }
    // The share button may ask for prices after the state has gone; the callback then returns a
    // default overlay instead of reading a destroyed object.
    QPointer<PriceAdjustmentState> state = state_;
    share_ = shareFactory()([state] {
        return state ? pricingOverlay(*state) : calculator::ConfiguratorSharePricingOverlay{};
    });
    share_->setObjectName(QStringLiteral("priceAdjustmentShareButton"));
    // Index 0 puts the button above the confirm button, which was added first. The cast relies on
    // the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, share_);
}

void PriceAdjustmentFooterActions::refreshConfirm()
{
    // The label is looked up on each refresh because both the state's mode and the language decide
    // it.
    confirm_->setText(LabelTranslation::translate(confirmLabelKey(*state_)));
    const bool saving = state_->isSaving();
    confirm_->setLoading(saving);
    // A button without an action is disabled; it has one only while the confirm may run.
    confirm_->setOnPressed(state_->canConfirm() ? onConfirm_ : std::function<void()>());
}

} // namespace features::offers
