#pragma once

#include <QList>

class QAbstractScrollArea;

// Returns every given list to its top at once, without animation; null entries are skipped.
void jumpAppShellTabScrollViewsToTop(const QList<QAbstractScrollArea *> &scrollViews);
