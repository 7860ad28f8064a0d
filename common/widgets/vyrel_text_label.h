#pragma once

#include "common/common_namespace.h"
#include "ui/theme/vyrel_text_style.h"

#include <QLabel>

namespace common {

// Puts a text style (font and colour) on a label.
inline void applyVyrelTextStyle(QLabel *label, const VyrelTextStyle &style)
{
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    palette.setColor(QPalette::Text, style.color);
    label->setPalette(palette);
}

inline QLabel *makeVyrelLabel(const QString &text, const VyrelTextStyle &style)
{
    auto *label = new QLabel(text);
    applyVyrelTextStyle(label, style);
    return label;
}

} // namespace common
