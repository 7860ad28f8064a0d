/*
 * Stacks the given widgets in one column, 8 apart, and stretches each across the full width; the
 * layout makes them children of this widget.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_vyrel_action_button_column.h"

#include "common/widgets/vyrel_button.h"

#include <QVBoxLayout>

namespace features::assembly_plan {

AssemblyVyrelActionButtonColumn::AssemblyVyrelActionButtonColumn(const QList<QWidget *> &buttons, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyVyrelActionButtonColumn"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (QWidget *button : buttons) {
        if (auto *vyrel = qobject_cast<VyrelButton *>(button))
            vyrel->setExpanded(true);
        // Only the horizontal policy changes, so each keeps its own vertical behaviour. Entries
        // must not be null.
        button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
        column->addWidget(button);
    }
}

} // namespace features::assembly_plan
