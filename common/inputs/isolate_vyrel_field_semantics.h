#pragma once

#include "common/common_namespace.h"

#include <QString>

class QWidget;

namespace common {

// Makes assistive technology announce one text field per input: the editor carries the label,
// enabled and obscured state, and the decorations around it (label text, prefix, error line)
// stay out of the accessibility tree.
void isolateVyrelFieldSemantics(QWidget *editor, const QString &label, bool enabled = true,
                                bool obscured = false);

} // namespace common
