/*
 * Wraps text with a QTextLayout and collects the lines, eliding whatever is left into the last one
 * allowed.
 */
#include "ui/utils/clamped_text_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace ui {

QStringList clampedTextLines(const QString &text, const QFont &font, qreal width, int maxLines,
                             QTextOption::WrapMode wrapMode)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrapMode);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before textLength() is
        // read.
        line.setLineWidth(width);
        // With maxLines 3, two lines are stored when this matches, and the third takes all the
        // remaining text.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace ui
