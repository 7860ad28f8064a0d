#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace features::assembly_plan {

// The common column of the plan's sheets: the title (left out when empty), the body, then the
// actions stacked at full width in the given order.
class AssemblyVyrelSheetScaffold : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelSheetScaffold(const QString &title, QWidget *body, const QList<QWidget *> &actions,
                               QWidget *parent = nullptr);

    // A sheet's content (a scaffold, or a view built on one) inside the adaptive sheet's scroll and chrome: a side sheet scrolls the whole
    // column from the top, a bottom sheet is only as tall as its content.
    static QWidget *inSheet(QWidget *sheetContext, QWidget *content, const QString &scrollObjectName);
};

} // namespace features::assembly_plan
