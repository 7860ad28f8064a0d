#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace features::parameters {

// A column of rows, each with its own drag handle: pressing a handle lifts its row, moving the
// pointer slides it among the others and releasing drops it there. The list does not scroll by
// itself; it is as tall as its rows. A drop reports the row's old index and the index at which it
// now stands; the caller rebuilds the rows from its list.
class ParametersReorderableList : public QWidget {
    Q_OBJECT

public:
    using ReorderAction = std::function<void(int oldIndex, int newIndex)>;

    explicit ParametersReorderableList(ReorderAction onReorder, QWidget *parent = nullptr);

    // `row` is shown at the next position; pressing `handle` (a child of the row) drags it.
    void addRow(QWidget *row, QWidget *handle);
    int rowCount() const { return int(rows_.size()); }
    QWidget *rowAt(int index) const { return rows_.value(index); }
    bool isDragging() const { return dragIndex_ >= 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void beginDrag(int index, int globalY);
    void dragTo(int globalY);
    void endDrag();
    void setLifted(QWidget *row, bool lifted);

    ReorderAction onReorder_;
    QVBoxLayout *column_;
    QList<QWidget *> rows_;
    QList<QWidget *> handles_;
    int dragIndex_ = -1;
    int dragFrom_ = -1;
};

} // namespace features::parameters
