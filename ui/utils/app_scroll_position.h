#pragma once

#include "ui/ui_namespace.h"

#include <QObject>
#include <QPointer>

class QScrollBar;

namespace ui {

// Keeps a scroll bar's place across a rebuild of the content it scrolls. The content is laid out
// only after the rebuild has returned, so a position set at once is cut to the range the bar
// still had (none at all while the old content is gone): the page jumped to its top. `hold()`
// notes the position; each change of the bar's range puts it back (as far as the new content
// reaches) until the layout has settled, and then once more.
class AppScrollPosition : public QObject {
    Q_OBJECT

public:
    explicit AppScrollPosition(QScrollBar *bar);
    // The keeper of `bar`, made on first use and living as long as the bar.
    static AppScrollPosition &of(QScrollBar *bar);

    // Call before the content is taken down.
    void hold();
    // Whether a held position is still being put back.
    bool isHolding() const { return holding_; }

private:
    static constexpr int kSettlingTurns = 4;

    void restore();
    void settleAfter(quint64 generation, int turns);

    QPointer<QScrollBar> bar_;
    int held_ = 0;
    bool holding_ = false;
    quint64 generation_ = 0;
};

} // namespace ui
