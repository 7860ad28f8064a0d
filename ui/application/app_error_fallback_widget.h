#pragma once

#include "ui/ui_namespace.h"

#include <QWidget>

namespace ui {

// Stands in for a part of a screen that failed to build: a transparent area with a short muted
// text in its centre.
class AppErrorFallbackWidget : public QWidget {
    Q_OBJECT

public:
    explicit AppErrorFallbackWidget(QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
