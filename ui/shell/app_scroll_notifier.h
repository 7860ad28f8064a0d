#pragma once

#include "ui/ui_namespace.h"

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;

namespace ui {

// Makes a scroll area report its vertical scrolling to the widgets above it. A wheel or a fling
// is not a drag; dragging the scroll bar's handle or panning the content is.
class AppScrollNotifier : public QObject {
    Q_OBJECT

public:
    // Owned by `area`.
    static AppScrollNotifier *attach(QAbstractScrollArea *area);

private:
    explicit AppScrollNotifier(QAbstractScrollArea *area);
    void onValueChanged(int value);

    QPointer<QAbstractScrollArea> area_;
    int lastValue_ = 0;
    bool sliderDragging_ = false;
};

} // namespace ui
