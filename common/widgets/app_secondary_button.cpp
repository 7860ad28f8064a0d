/*
 * Sets up the outline button from its height, which selects the style, and can take the keyboard
 * focus when first shown.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_secondary_button.h"

#include "common/widgets/app_vyrel_compact_control_style.h"

#include <QTimer>

namespace common {

AppSecondaryButton::AppSecondaryButton(std::function<void()> onPressed, const QString &text,
                                       std::optional<AppIconData> leadingIcon, bool autofocus,
                                       bool expand, qreal height, QWidget *parent)
    : VyrelButton(Variant::outline, text, std::move(onPressed), parent)
    , height_(height)
    , autofocus_(autofocus)
{
    setStyleDelta(styleFor(height));
    setLeadingIcon(std::move(leadingIcon), 18);
    setExpanded(expand);
}

VyrelButton::StyleDelta AppSecondaryButton::styleFor(qreal height)
{
    // A height of 44 or 60 gives a content height of 44, while 36 goes on to the compact outline
    // as 36.
    if (height >= 44) {
        StyleDelta d;
        d.contentHeight = 44;
        d.horizontalInset = 16;
        return d;
    }
    return AppVyrelCompactControlStyle::outline(height, 16);
}

void AppSecondaryButton::showEvent(QShowEvent *event)
{
    VyrelButton::showEvent(event);
    if (autofocus_) {
        autofocus_ = false;
        // The focus request runs from the event loop after this show event; with `this` as context
        // it is dropped if the button is destroyed first.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

} // namespace common
