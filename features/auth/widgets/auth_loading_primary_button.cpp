/*
 * Adapts the expanded primary button to the auth forms: construction fixes the height and the
 * label, then sets the busy state through the same method callers use later, so both paths agree.
 */
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"

namespace features::auth {

AuthLoadingPrimaryButton::AuthLoadingPrimaryButton(bool loading, const QString &labelKey,
                                                   std::function<void()> action,
                                                   bool autofocus, QWidget *parent)
    : AppPrimaryButtonExpanded(std::move(action), LabelTranslation::translate(labelKey), autofocus, parent)
{
    setFixedHeight(44);
    setLabelKey(labelKey);
    setLoadingState(loading);
}

void AuthLoadingPrimaryButton::setLoadingState(bool loading)
{
    // The waiting text is passed on both transitions; the flag tells the base which state applies.
    setBusy(loading, QStringLiteral("please_wait"));
}

void AuthLoadingPrimaryButton::setAction(std::function<void()> action)
{
    setOnPressed(std::move(action));
}

} // namespace features::auth
