/*
 * Builds a right-aligned ghost button whose tap pushes the forgot-password route on the navigator
 * found from this widget.
 */
#include "features/auth/widgets/login_forgot_password_link.h"
#include "features/features_namespace.h"

#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "features/auth/pages/auth_routes.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QPointer>

namespace features::auth {

LoginForgotPasswordLink::LoginForgotPasswordLink(QWidget *parent)
    : QWidget(parent)
{
    // The callback holds a QPointer, which turns null when this widget is destroyed, so a late
    // call returns before the navigator lookup.
    QPointer<LoginForgotPasswordLink> self(this);
    button_ = new VyrelButton(VyrelButton::Variant::ghost,
                              QString(),
                              [self] {
                                  if (!self)
                                      return;
                                  if (AppNavigator *nav = AppNavigator::of(self))
                                      nav->push(makeForgotPasswordRoute());
                              },
                              this);
    button_->setObjectName(QStringLiteral("loginForgotPasswordLink"));
    // The button is created with an empty text; its label is set only here, looked up in the
    // current language.
    VyrelThemeScope::followLanguage(button_, [this] {
        button_->setText(LabelTranslation::translate(QStringLiteral("login_forgot_password")));
    });
    // The ink differs between light and dark, so the delta is built anew for the theme in force.
    VyrelThemeScope::followTheme(button_, [this] {
        VyrelButton::StyleDelta delta;
        delta.contentHeight = 32;
        delta.horizontalInset = 8;
        delta.foreground = AppUiColorConstants::linkInk(VyrelThemeScope::isDark());
        button_->setStyleDelta(delta);
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    // The stretch takes the spare width, which leaves the button at the far end of the row.
    row->addStretch(1);
    row->addWidget(button_);
}

} // namespace features::auth
