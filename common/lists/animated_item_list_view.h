#pragma once

#include "common/common_namespace.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

namespace common {

class AnimatedListRowHost;

// The widget half of the animated record list: rows on one rounded card inside a vertical scroll
// view, rows that slide up 8 % of their height and fade in when inserted, and fade out in place
// when removed, each over 280 ms. It knows nothing of records; AppVyrelAnimatedItemList decides
// what to insert and remove.
class AnimatedItemListView : public QScrollArea {
    Q_OBJECT

public:
    explicit AnimatedItemListView(QWidget *parent = nullptr);
    ~AnimatedItemListView() override;

    // Rows that are part of the list (leaving rows excluded).
    int rowCount() const;
    QWidget *rowContent(int index) const;
    // Rows on screen, leaving ones included.
    int visibleRowCount() const { return int(hosts_.size()); }
    bool isRowAnimating(int index) const;
    // A long list keeps only the rows near the visible part in the window; the others wait,
    // built and sized, outside it. Every repaint of the window (the glass chrome renders what
    // lies under it) walks the widget tree, so it then walks a few screens of rows, not all.
    void setShowsOnlyRowsNearView(bool on);
    bool isRowShown(int index) const;

    static constexpr int kAnimationMs = 280;
    static constexpr int kTopInset = 4;

protected:
    void insertRow(int index, QWidget *content, bool animate);
    void removeRow(int index, bool animate);
    void replaceRowContent(int index, QWidget *content);
    void remount(const QList<QWidget *> &contents);
    void relayoutRows();
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // Runs `step` after the current frame; several requests within one frame run it once.
    void scheduleAfterFrame();
    virtual void afterFrame() = 0;

private:
    friend class AnimatedListCanvas;
    int hostIndexOf(int rowIndex) const;
    void refreshGroupPositions();
    void showRowsNearView();

    QWidget *canvas_;
    QList<AnimatedListRowHost *> hosts_;
    bool syncScheduled_ = false;
    bool onlyNearView_ = false;
    // The rows away from the view; never shown.
    QWidget *parking_ = nullptr;
};

} // namespace common
