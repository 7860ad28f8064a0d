/*
 * Keeps the save button's spinner, text and press handler in step with what the form is doing, all
 * driven by setBusy.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_submit_button.h"

#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::offers {

// The base class is initialised before the members, so it receives a copy of onSubmit before the
// move empties the parameter.
CreateOfferSubmitButton::CreateOfferSubmitButton(std::function<void()> onSubmit, QWidget *parent)
    : AppLoadingPrimaryButton(false, onSubmit, LabelTranslation::translate(QStringLiteral("create_offer_save_and_share")),
                              std::nullopt, parent)
    , onSubmit_(std::move(onSubmit))
{
    setObjectName(QStringLiteral("createOfferSubmitButton"));
    setExpanded(true);
    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

void CreateOfferSubmitButton::setBusy(bool generating, bool previewing)
{
    generating_ = generating;
    setLoadingState(generating);
    acceptsPresses_ = !generating && !previewing;
    // An empty handler takes the action away, and onSubmit_ keeps it for later. With generating
    // false and previewing true, the button shows its normal text and no spinner but has no
    // action.
    setOnPressed(acceptsPresses_ ? onSubmit_ : std::function<void()>());
    relabel();
}

void CreateOfferSubmitButton::relabel()
{
    setText(LabelTranslation::translate(generating_ ? QStringLiteral("please_wait")
                                                    : QStringLiteral("create_offer_save_and_share")));
}

} // namespace features::offers
