#pragma once

#include "ui/ui_namespace.h"

#include <QWidget>

namespace ui {

// A layer above every route of a navigator (toasts, blocking layers). It decides its own place
// in the navigator's area; by default it covers all of it.
class AppOverlayEntry : public QWidget {
    Q_OBJECT

public:
    explicit AppOverlayEntry(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

    virtual QRect geometryIn(const QSize &area) const { return QRect(QPoint(0, 0), area); }
};

} // namespace ui
