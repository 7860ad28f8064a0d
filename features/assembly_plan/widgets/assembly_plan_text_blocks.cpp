/*
 * Lays out, measures and paints a vertical stack of text runs and custom-drawn blocks. Callers
 * fill it through add and addGap, then height and paint walk the same blocks with the same gaps
 * and the same wrapped lines from linesAt, which is what makes the measured and the painted height
 * match.
 */
#include "features/assembly_plan/widgets/assembly_plan_text_blocks.h"

#include "ui/utils/clamped_text_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace features::assembly_plan {

const QList<QStringList> &AssemblyPlanTextBlocks::linesAt(qreal width) const
{
    // Blocks are only appended, so a different count is enough to notice an addition at an
    // unchanged width. A painted block gets an empty entry, which keeps indexes into lines_ and
    // blocks_ the same.
    if (width != linesWidth_ || lines_.size() != blocks_.size()) {
        lines_.clear();
        for (const Block &block : blocks_)
            lines_ << (block.paint ? QStringList() : ui::clampedTextLines(block.text, block.font, width, block.maxLines));
        linesWidth_ = width;
    }
    return lines_;
}

void AssemblyPlanTextBlocks::add(Block block)
{
    // Returning here leaves pendingGap_ untouched, so a gap asked for before an empty text goes to
    // the next block that is kept.
    if (block.text.isEmpty() && !block.paint)
        return;
    // The first block starts at the top whatever gap was asked for; later ones get 2 on top of it.
    // Two calls of addGap(4) before a second block give 4 + 4 + 2 = 10.
    gapsBefore_ << (blocks_.isEmpty() ? 0 : pendingGap_ + 2);
    pendingGap_ = 0;
    blocks_ << std::move(block);
}

void AssemblyPlanTextBlocks::addGap(qreal gap)
{
    pendingGap_ += gap;
}

qreal AssemblyPlanTextBlocks::height(qreal width) const
{
    qreal total = 0;
    const QList<QStringList> &lines = linesAt(width);
    for (qsizetype i = 0; i < blocks_.size(); ++i) {
        const Block &block = blocks_.at(i);
        total += gapsBefore_.at(i);
        if (block.paint)
            total += block.customHeight;
        else
            total += QFontMetricsF(block.font).lineSpacing() * lines.at(i).size();
    }
    return total;
}

void AssemblyPlanTextBlocks::paint(QPainter &p, const QPointF &topLeft, qreal width) const
{
    qreal y = topLeft.y();
    const QList<QStringList> &lines = linesAt(width);
    for (qsizetype i = 0; i < blocks_.size(); ++i) {
        const Block &block = blocks_.at(i);
        y += gapsBefore_.at(i);
        if (block.paint) {
            block.paint(p, QRectF(topLeft.x(), y, width, block.customHeight));
            y += block.customHeight;
            continue;
        }
        const QFontMetricsF metrics(block.font);
        p.setFont(block.font);
        p.setPen(block.color);
        for (const QString &line : lines.at(i)) {
            // drawText places the baseline, while y is the top of the line, hence the ascent.
            p.drawText(QPointF(topLeft.x(), y + metrics.ascent()), line);
            y += metrics.lineSpacing();
        }
    }
}

QString AssemblyPlanTextBlocks::accessibleText() const
{
    QStringList texts;
    for (const Block &block : blocks_)
        if (!block.text.isEmpty())
            texts << block.text;
    return texts.join(QStringLiteral(", "));
}

} // namespace features::assembly_plan
