#include "features/auth/widgets/login_forgot_password_link.h"

#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "features/auth/pages/auth_routes.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/korvaline_vyrel_theme.h"

#include <QHBoxLayout>
#include <QPointer>

LoginForgotPasswordLink::LoginForgotPasswordLink(bool dark, QWidget *parent)
    : QWidget(parent)
{
    QPointer<LoginForgotPasswordLink> self(this);
    button_ = new VyrelButton(VyrelButton::Variant::ghost,
                              LabelTranslation::translate(QStringLiteral("login_forgot_password")),
                              [self] {
                                  if (!self)
                                      return;
                                  if (AppNavigator *nav = AppNavigator::of(self))
                                      nav->push(makeForgotPasswordRoute());
                              },
                              this);
    button_->setObjectName(QStringLiteral("loginForgotPasswordLink"));
    VyrelButton::StyleDelta delta;
    delta.contentHeight = 32;
    delta.horizontalInset = 8;
    delta.foreground = KorvalineVyrelTheme::resolve(dark).colors.primary;
    button_->setStyleDelta(delta);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->addStretch(1);
    row->addWidget(button_);
}
