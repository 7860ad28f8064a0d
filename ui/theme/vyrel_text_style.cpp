/*
 * Turns a text style into a QFont and makes changed copies, leaving the original untouched.
 */
#include "ui/theme/vyrel_text_style.h"
#include "ui/ui_namespace.h"

namespace ui {

QFont VyrelTextStyle::font() const
{
    QFont f(family);
    // QFont needs a whole pixel size above zero, so the value is rounded and held at 1 or more:
    // 14.5 becomes 15, 0.3 becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

VyrelTextStyle VyrelTextStyle::withSize(qreal size) const
{
    VyrelTextStyle s = *this;
    s.pixelSize = size;
    return s;
}

VyrelTextStyle VyrelTextStyle::withWeight(int w) const
{
    VyrelTextStyle s = *this;
    s.weight = w;
    return s;
}

VyrelTextStyle VyrelTextStyle::withColor(const QColor &c) const
{
    VyrelTextStyle s = *this;
    s.color = c;
    return s;
}

} // namespace ui
