#pragma once

#include "ui/ui_namespace.h"

#include <QFont>
#include <QStringList>
#include <QTextOption>

namespace ui {

// The lines `text` takes at `width` in `font`, at most `maxLines`: the last line allowed takes the
// rest of the text, cut with an ellipsis to the width.
QStringList clampedTextLines(const QString &text, const QFont &font, qreal width, int maxLines,
                             QTextOption::WrapMode wrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere);

} // namespace ui
