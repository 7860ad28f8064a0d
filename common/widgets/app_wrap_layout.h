#pragma once

#include "common/common_namespace.h"

#include <QLayout>
#include <QList>

#include <functional>

namespace common {

// Lays its items out left to right and starts a new line when the next one does not fit, like
// words of a sentence. Items keep their size hints; a line is as tall as its tallest item and
// items sit on the line's vertical centre.
class AppWrapLayout : public QLayout {
public:
    AppWrapLayout(int itemSpacing, int lineSpacing, QWidget *parent = nullptr);
    ~AppWrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

    // The width an item is given on its line, from its size hint's width; by default the hint's.
    // Lines still break by the hints: items that draw less than their hints (figures as wide as
    // the widest figure of their shape) keep their lines as their texts change, and only move.
    void setShownWidth(std::function<int(QLayoutItem *item, int hintWidth)> shownWidth);
    // Places the items again where they are: after a change of what they show that left their
    // hints as they were, with no layout pass above.
    void rearrange();

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> items_;
    int itemSpacing_;
    int lineSpacing_;
    std::function<int(QLayoutItem *, int)> shownWidth_;
};

} // namespace common
