/*
 * Paints a selectable row by hand on top of a keyboard-aware button, which supplies focus and
 * clicks. The constructor fixes the height from sizeHint(), and paintEvent() lays out the same
 * lines inside the same insets. Both must therefore agree on fonts and on whether there is a
 * subtitle, or the text no longer fits the row.
 */
#include "common/common_namespace.h"
#include "common/dashboard/app_selectable_list_row.h"

#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace common {

namespace {

QFont interFont(qreal size, int weight)
{
    return AppFonts::atPixels(qRound(size), static_cast<QFont::Weight>(weight));
}

} // namespace

AppSelectableListRow::AppSelectableListRow(Options options, QWidget *parent)
    : AppKeyboardButton(parent)
    , options_(std::move(options))
{
    // The painted title comes from the options, not from this text.
    setText(options_.title);
    setAccessibleName(options_.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Measured once, after the options are in place. The fonts and insets of that moment decide
    // the height for the row's lifetime.
    setFixedHeight(sizeHint().height());
    // Connected only when set, as calling an empty std::function throws.
    if (options_.onTap)
        connect(this, &QAbstractButton::clicked, this, [this] { options_.onTap(); });
}

QSize AppSelectableListRow::sizeHint() const
{
    const QFontMetrics title(interFont(13, options_.selected ? 600 : 400));
    int height = title.height();
    if (hasSubtitle())
        height += QFontMetrics(interFont(10, 400)).height();
    height += options_.innerInsets.top() + options_.innerInsets.bottom();
    // The minimum height wins only when it is larger. Lines of 16 and 12 with the default insets
    // give 16 + 12 + 24 = 52, so a minimum of 48 changes nothing and one of 60 gives 60.
    return QSize(240, std::max(height, int(options_.minHeight)));
}

void AppSelectableListRow::paintEvent(QPaintEvent *)
{
    const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
    const QColor titleColor = options_.titleColor.value_or(colors.foreground);
    const QColor subtitleColor = options_.subtitleColor.value_or(colors.mutedForeground);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown() || hasFocus())
        p.fillRect(rect(), isDown() ? AppVyrelItemRippleConstants::splashColor(titleColor)
                                    : AppVyrelItemRippleConstants::hoverColor(titleColor));

    const QRect inner = rect().marginsRemoved(options_.innerInsets);
    const QFont titleFont = interFont(13, options_.selected ? 600 : 400);
    const QFont subtitleFont = interFont(10, 400);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int subtitleHeight = hasSubtitle() ? QFontMetrics(subtitleFont).height() : 0;
    // Top-aligned with a subtitle, centred without one.
    const int top = hasSubtitle() ? inner.top()
                                  : inner.top() + (inner.height() - titleHeight) / 2;
    if (options_.selected) {
        // Centred on the title line, not on the row. The 20 px mark may stand out of the line: a
        // line of 16 puts it 2 px higher than the text's top.
        AppDuziva::paint(p, QRectF(inner.left(), top + (titleHeight - 20) / 2.0, 20, 20),
                         KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::check), 20,
                         AppUiColorConstants::selectedRowMark(colors.dark, titleColor));
    }
    // The 28 px are kept free without a mark too, so titles of selected and unselected rows line
    // up. Both texts are cut with an ellipsis at this box's width.
    const QRect textBox(inner.left() + 28, top, inner.width() - 28, titleHeight);
    p.setFont(titleFont);
    p.setPen(titleColor);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(options_.title, Qt::ElideRight, textBox.width()));
    if (hasSubtitle()) {
        p.setFont(subtitleFont);
        p.setPen(subtitleColor);
        p.drawText(QRect(textBox.left(), top + titleHeight, textBox.width(), subtitleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(subtitleFont).elidedText(options_.subtitle, Qt::ElideRight,
                                                         textBox.width()));
    }
}

} // namespace common
