#pragma once

#include "ui/ui_namespace.h"

#include <QList>

class QAbstractScrollArea;

namespace ui {

// Returns every given list to its top at once, without animation; null entries are skipped. A tab
// of the shell does it when it is chosen again.
void jumpScrollViewsToTop(const QList<QAbstractScrollArea *> &scrollViews);

} // namespace ui
