/*
 * Implements the common frame of the signed-out pages. The constructor prepares an empty layout,
 * and a derived page then calls setBody once to fill it. Pages that register a submit button have
 * it follow setSubmitting, and after asynchronous work they ask isStillShown before they show a
 * toast or navigate.
 */
#include "features/auth/pages/auth_page.h"
#include "features/features_namespace.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "features/auth/widgets/auth_branded_column.h"
#include "features/auth/widgets/auth_form_card.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_page_scaffold.h"

#include <QVBoxLayout>

namespace features::auth {

AuthPage::AuthPage(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    // Without this the style's default margins would leave a gap around the scaffold.
    layout->setContentsMargins(0, 0, 0, 0);
}

void AuthPage::setBody(QWidget *body, QWidget *header, AppGlassInsetMode insetMode)
{
    scaffold_ = new AppPageScaffold(body, header, insetMode);
    layout()->addWidget(scaffold_);
}

AuthBrandedColumn *AuthPage::brandedCard(QWidget *cardContent)
{
    auto *column = new AuthBrandedColumn;
    column->items()->addWidget(new AuthFormCard(cardContent));
    return column;
}

void AuthPage::setSubmitting(bool submitting)
{
    submitting_ = submitting;
    // The button is optional: a page that registered none still gets the flag that isSubmitting
    // reports.
    if (submitButton_)
        submitButton_->setLoadingState(submitting);
}

bool AuthPage::isStillShown() const
{
    const AppRoute *route = AppRoute::of(this);
    // A page that sits in no route, for example one shown directly in a window, counts as shown.
    return !route || route->isActive();
}

void AuthPage::showFailure(const QString &key)
{
    showFailureText(LabelTranslation::translate(key));
}

// Takes text that is already translated, where showFailure takes a key.
void AuthPage::showFailureText(const QString &text)
{
    AppSnackBar::show(this, text, AppSnackBarType::alert);
}

void AuthPage::showSuccess(const QString &key)
{
    AppSnackBar::show(this, LabelTranslation::translate(key), AppSnackBarType::info);
}

} // namespace features::auth
