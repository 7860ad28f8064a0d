#pragma once

#include "common/common_namespace.h"

#include <QObject>

#include <functional>

class QAbstractScrollArea;

namespace common {

// Tells a list that loads one page at a time when its reader nears the end: whenever the rows
// left below the view are less than one view's height, after a scroll or after the rows changed
// (a page that does not fill the view asks at once for the next). `nearEnd` decides whether a
// page is due; asking twice for one is harmless.
class ListEndWatcher : public QObject {
    Q_OBJECT

public:
    ListEndWatcher(QAbstractScrollArea *area, std::function<void()> nearEnd);

    // Looks again now (the list's content changed without a scroll).
    void check();

private:
    QAbstractScrollArea *area_;
    std::function<void()> nearEnd_;
};

} // namespace common
