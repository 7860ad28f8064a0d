#pragma once

#include "ui/ui_namespace.h"

#include <QObject>
#include <QPointer>

class QScrollBar;

namespace ui {

// Keeps a scroll bar's place across a rebuild of the content it scrolls. The content is laid out
// only after the rebuild has returned, over several turns (the old content goes, the new one's
// parts are shown one by one), so a position set at once is cut to the range the bar still had
// (none at all while the old content is gone): the page jumped to its top. `hold()` notes the
// position; every change of the bar's range then puts it back, as far as the content reaches,
// until the user (or the application on purpose) scrolls elsewhere.
class AppScrollPosition : public QObject {
    Q_OBJECT

public:
    explicit AppScrollPosition(QScrollBar *bar);
    // The keeper of `bar`, made on first use and living as long as the bar.
    static AppScrollPosition &of(QScrollBar *bar);

    // Call before the content is taken down.
    void hold();

private:
    void restore();

    QPointer<QScrollBar> bar_;
    int held_ = 0;
    bool holding_ = false;
    bool restoring_ = false;
};

} // namespace ui
