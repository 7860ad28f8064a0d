#include "common/common_namespace.h"
#include "common/inputs/isolate_vyrel_field_semantics.h"

#include <QWidget>

namespace common {

void isolateVyrelFieldSemantics(QWidget *editor, const QString &label, bool, bool)
{
    // The editor is the one node of the input: it carries the label, reports its own enabled
    // state, and a password editor reports protected text through its echo mode. The label and
    // the error line are painted by the field rather than being widgets, so they never become
    // nodes of their own.
    if (editor)
        editor->setAccessibleName(label);
}

} // namespace common
