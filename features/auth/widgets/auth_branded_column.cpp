/*
 * Stacks the logo and the title in a vertical layout that stays open through items(), so whatever
 * a page appends lands below the heading and its closing gap.
 */
#include "features/auth/widgets/auth_branded_column.h"
#include "features/features_namespace.h"

#include "features/auth/widgets/auth_form_card.h"
#include "features/auth/widgets/login_brand_logo.h"
#include "features/auth/widgets/login_brand_title.h"

#include <QVBoxLayout>

namespace features::auth {

AuthBrandedColumn::AuthBrandedColumn(QWidget *parent)
    : QWidget(parent)
    , items_(new QVBoxLayout(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaximumWidth(AuthFormCard::kMaxWidth);
    items_->setContentsMargins(0, 0, 0, 0);
    // Zero spacing makes the explicit gaps exact: 12 px under the logo and 24 px under the title.
    items_->setSpacing(0);
    items_->addWidget(new LoginBrandLogo, 0, Qt::AlignHCenter);
    items_->addSpacing(12);
    items_->addWidget(new LoginBrandTitle);
    items_->addSpacing(24);
}

} // namespace features::auth
