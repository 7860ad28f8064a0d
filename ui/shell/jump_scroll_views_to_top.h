#pragma once

#include "features/features_namespace.h"

#include <QList>

class QAbstractScrollArea;

namespace features::shell {

// Returns every given list to its top at once, without animation; null entries are skipped.
void jumpAppShellTabScrollViewsToTop(const QList<QAbstractScrollArea *> &scrollViews);

} // namespace features::shell
