/*
 * Sets the primary button's size and icon once at construction, and can take the keyboard focus
 * the first time it is shown.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_primary_button.h"

#include <QTimer>

namespace common {

AppPrimaryButton::AppPrimaryButton(std::function<void()> onPressed, const QString &text,
                                   std::optional<AppIconData> leadingIcon, bool autofocus,
                                   QWidget *parent)
    : VyrelButton(Variant::primary, text, std::move(onPressed), parent)
    , autofocus_(autofocus)
{
    StyleDelta d;
    d.contentHeight = 44;
    d.horizontalInset = 16;
    setStyleDelta(d);
    setLeadingIcon(std::move(leadingIcon), 18);
}

void AppPrimaryButton::showEvent(QShowEvent *event)
{
    VyrelButton::showEvent(event);
    if (autofocus_) {
        // Cleared before the request is queued, so hiding and showing the button again does not
        // pull the focus back.
        autofocus_ = false;
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

} // namespace common
