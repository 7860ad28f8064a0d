/*
 * Wraps one content widget in a padded layout and paints the card behind it from the app's shared
 * decoration, choosing the dark or light variant at each repaint.
 */
#include "features/auth/widgets/auth_form_card.h"
#include "features/features_namespace.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace features::auth {

AuthFormCard::AuthFormCard(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , content_(content)
{
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(0);
    // A null content gives an empty card: nothing is added to the layout, and content() returns
    // null.
    if (content_)
        layout->addWidget(content_);
}

void AuthFormCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration decoration = AppUiColorConstants::cardDecoration(VyrelThemeScope::isDark());
    // The changes are made on a local value, so other users of the card decoration keep their own
    // radius and shadows.
    decoration.radius = kRadius;
    // Shadows would be cut at the widget's edge; the border and fill carry the card here.
    decoration.shadows.clear();
    decoration.paint(p, QRectF(rect()));
}

} // namespace features::auth
