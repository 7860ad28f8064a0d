/*
 * Places a wrapping prompt beside a button that pushes the sign-up route. The prompt has the row's
 * only stretch, so it takes the spare width. A press looks up the navigator from this widget at
 * that moment, so none is needed when the link is built.
 */
#include "features/auth/widgets/login_create_account_link.h"
#include "features/features_namespace.h"

#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
#include "features/auth/pages/auth_routes.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace features::auth {

LoginCreateAccountLink::LoginCreateAccountLink(QWidget *parent)
    : QWidget(parent)
    , prompt_(new QLabel(this))
{
    QFont f = AppFonts::atPixels(13);
    prompt_->setFont(f);
    prompt_->setWordWrap(true);
    VyrelThemeScope::translateLabel(prompt_, QStringLiteral("login_no_account_prompt"));
    VyrelThemeScope::colorLabel(prompt_, &VyrelColorScheme::mutedForeground);

    QPointer<LoginCreateAccountLink> self(this);
    button_ = new AppSecondaryButton(
        [self] {
            // The guarded pointer turns null once this widget is destroyed, so a late callback
            // ends here.
            if (!self)
                return;
            if (AppNavigator *nav = AppNavigator::of(self))
                nav->push(makeSignUpRoute());
        },
        QString(), std::nullopt,
        false, false, 44, this);
    button_->setObjectName(QStringLiteral("loginCreateAccountLink"));
    // The button is created with empty text and gets its label in this callback, which reads
    // button_, so the assignment above has to come first.
    VyrelThemeScope::followLanguage(button_, [this] {
        button_->setText(LabelTranslation::translate(QStringLiteral("login_create_account_link")));
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(12);
    row->addWidget(prompt_, 1);
    row->addWidget(button_);
}

} // namespace features::auth
