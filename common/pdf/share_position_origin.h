#pragma once

#include "common/common_namespace.h"

#include <QRect>

class QWidget;

namespace common {

// Where a share dialog anchors: the control's rectangle in screen coordinates, or the whole
// screen when the control has no laid-out size.
QRect sharePositionOriginOf(const QWidget *control);

} // namespace common
