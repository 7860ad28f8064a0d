#pragma once

#include "features/features_namespace.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QPainter;

namespace features::assembly_plan {

// A column of wrapped text runs, each with its own font, colour and line limit, the last line
// of a run that does not fit elided. Tiles measure and paint their text with it, so their height
// and their picture agree.
class AssemblyPlanTextBlocks {
public:
    struct Block {
        QString text;
        QFont font;
        QColor color;
        int maxLines = 1;
        // Something drawn instead of text (a badge), of this height, painted by `paint`.
        qreal customHeight = 0;
        std::function<void(QPainter &, const QRectF &)> paint;
    };

    void add(Block block);
    void addGap(qreal gap);
    bool isEmpty() const { return blocks_.isEmpty(); }

    qreal height(qreal width) const;
    void paint(QPainter &painter, const QPointF &topLeft, qreal width) const;
    // Every text run, joined by ", ", for a screen reader.
    QString accessibleText() const;

private:
    // Every block's lines at `width`, laid out once per width: tiles repaint far more often
    // than they change size.
    const QList<QStringList> &linesAt(qreal width) const;

    QList<Block> blocks_;
    mutable qreal linesWidth_ = -1;
    mutable QList<QStringList> lines_;
    QList<qreal> gapsBefore_;
    qreal pendingGap_ = 0;
};

} // namespace features::assembly_plan
