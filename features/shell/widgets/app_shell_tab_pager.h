#pragma once

#include "features/features_namespace.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace features::shell {

// The shell's content area: one page per visible tab, in navigation order. A page is built the
// first time it is needed and then kept (its state, its lists' scroll positions); only the
// selected page (and, during a change, the outgoing one) is shown. Tab changes slide the pages;
// after start-up the remaining pages are built one by one in idle time.
class AppShellTabPager : public QWidget {
    Q_OBJECT

public:
    enum class Axis { horizontal, vertical };

    // A page: its builder and a key; a new key at an index replaces the built page there.
    struct Page {
        int key = 0;
        std::function<QWidget *()> build;
    };

    static constexpr int slideMs = 280;
    static constexpr int prewarmDelayMs = 700;
    static constexpr int prewarmGapMs = 120;

    AppShellTabPager(int index, Axis axis, QList<Page> pages, QWidget *parent = nullptr);

    Axis axis() const { return axis_; }
    int currentIndex() const { return current_; }
    std::optional<int> outgoingIndex() const { return outgoing_; }
    bool isForward() const { return forward_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    QSet<int> mountedIndices() const;
    // The built page at `index`, or null.
    QWidget *pageAt(int index) const;
    bool isSliding() const;
    bool prewarmScheduled() const { return prewarmScheduled_; }

    // The shell rebuilt the pager: new pages and/or a new index.
    void configure(int index, QList<Page> pages);
    void setIndex(int index) { configure(index, pages_); }

    // The next index to build after start-up: the first unbuilt one from the cursor onwards
    // (wrapping around); the cursor moves past it. None when every page is built.
    static std::optional<int> nextUnmountedIndex(int pageCount, int &cursor,
                                                 const QSet<int> &mounted);
    // Start and end offsets (fractions of the page size) of the incoming and the outgoing page.
    struct Slide {
        QPointF incomingFrom;
        QPointF outgoingTo;
    };
    static Slide slideFor(Axis axis, bool forward);

Q_SIGNALS:
    void pageBuilt(int index);
    void prewarmFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void mount(int index);
    void schedulePrewarm();
    void prewarmStep();
    void applySlide(qreal t);
    void finishSlide();
    void layoutPages();

    Axis axis_;
    QList<Page> pages_;
    QHash<int, QPointer<QWidget>> built_;
    int current_;
    std::optional<int> outgoing_;
    bool forward_ = true;
    int prewarmCursor_ = 0;
    bool prewarmScheduled_ = false;
    int prewarmGeneration_ = 0;
    QVariantAnimation *controller_;
    qreal slideValue_ = 1;
};

} // namespace features::shell
