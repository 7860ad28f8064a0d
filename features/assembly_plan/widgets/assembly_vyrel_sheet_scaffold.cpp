/*
 * Lays out a sheet's title, body and actions in one column and, separately, wraps finished content
 * for the adaptive sheet. A caller usually builds the scaffold first and passes it, or a view
 * holding it, to inSheet.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_vyrel_sheet_scaffold.h"

#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_button.h"
#include "common/widgets/vyrel_text_label.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

// A bottom sheet whose window gives it no height yet still stops growing here.
constexpr qreal kUnboundedMaxHeight = 640;

} // namespace

// Every section is optional, and its spacing is added together with it: an empty title leaves no
// 12 pixel gap above the body, and an empty action list no 16 pixel gap below. Widgets passed in
// become children of the scaffold through the layout.
AssemblyVyrelSheetScaffold::AssemblyVyrelSheetScaffold(const QString &title, QWidget *body, const QList<QWidget *> &actions,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyVyrelSheetScaffold"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!title.isEmpty()) {
        QLabel *heading = makeVyrelLabel(title, theme.typography.step(4).withSize(17).withWeight(600));
        heading->setObjectName(QStringLiteral("assemblyVyrelSheetTitle"));
        heading->setWordWrap(true);
        VyrelThemeScope::colorLabel(heading, &VyrelColorScheme::foreground);
        column->addWidget(heading);
        column->addSpacing(12);
    }
    if (body)
        column->addWidget(body);
    if (!actions.isEmpty()) {
        column->addSpacing(16);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            // The gap goes before every action but the first, so three actions give 16, action, 8,
            // action, 8, action with nothing trailing.
            if (i > 0)
                column->addSpacing(8);
            // Only a VyrelButton is told to expand; any other widget is added with its own size
            // behaviour.
            if (auto *button = qobject_cast<VyrelButton *>(actions.at(i)))
                button->setExpanded(true);
            column->addWidget(actions.at(i));
        }
    }
}

QWidget *AssemblyVyrelSheetScaffold::inSheet(QWidget *sheetContext, QWidget *content,
                                             const QString &scrollObjectName)
{
    // The sheet kind is asked of the context widget, not of the content, which need not be in a
    // sheet yet.
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(sheetContext);
    return appShrinkWrappedSheetBody(content, appAdaptiveSheetBodyOptions(sheetContext, side, kUnboundedMaxHeight, scrollObjectName));
}

} // namespace features::assembly_plan
