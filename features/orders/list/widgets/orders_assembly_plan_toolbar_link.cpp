/*
 * A toolbar button that opens the assembly plan through an opener shared by every instance, or a
 * placeholder page while none is installed. A click starts openAssemblyPlan() as a detached task,
 * which looks the opener up at that moment, so installing it after the button was built still
 * works.
 */
#include "features/orders/list/widgets/orders_assembly_plan_toolbar_link.h"

#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/orders/list/pages/orders_placeholder_page.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>
#include "core/startup/hook_audit.h"

namespace features::orders {

namespace {

constexpr char32_t kAssemblyPlanGlyph = 0xE0E1; // calendar

// A function-local static is created on first use, so static initialisers elsewhere can reach it
// in whatever order they run.
OrdersAssemblyPlanToolbarLink::Opener &assemblyPlanOpener()
{
    static OrdersAssemblyPlanToolbarLink::Opener opener;
    return opener;
}

const core::HookAudit::Registration ordersAssemblyPlanLinkAudit("OrdersAssemblyPlanToolbarLink",
                                                                [](core::HookAudit::Sheet &sheet) {
                                                                    // Reads the opener when the audit calls this
                                                                    // function, not when it is registered.
                                                                    sheet.hook("opener", assemblyPlanOpener());
                                                                });

// Holds the button by QPointer because the task can outlive it; if the widget is already gone,
// nothing opens.
QCoro::Task<void> openAssemblyPlan(QPointer<QWidget> context)
{
    if (!context)
        co_return;
    if (const auto &opener = assemblyPlanOpener()) {
        QCoro::Task<void> shown = opener(context);
        co_await std::move(shown);
        co_return;
    }
    QCoro::Task<void> shown = OrdersPlaceholderPage::open(
        context, LabelTranslation::translate(QStringLiteral("assembly_plan_title")), std::nullopt);
    co_await std::move(shown);
}

} // namespace

OrdersAssemblyPlanToolbarLink::OrdersAssemblyPlanToolbarLink(QWidget *parent)
    : OrdersToolbarTrigger(AppIconData::duziva(kAssemblyPlanGlyph),
                           KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronRight), parent)
{
    setObjectName(QStringLiteral("ordersAssemblyPlanLink"));
    // Its whole label: the filter beside it takes the rest of the row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { DetachedTask::start(openAssemblyPlan(QPointer<QWidget>(this))); });
    // The constructor sets the label nowhere else. The fixed size policy takes its width from
    // sizeHint(), which measures the text, so a new language needs a new layout as well as a
    // repaint.
    VyrelThemeScope::followLanguage(this, [this] {
        const QString label = LabelTranslation::translate(QStringLiteral("assembly_plan_title"));
        setText(label);
        setAccessibleName(label);
        updateGeometry();
        update();
    });
}

void OrdersAssemblyPlanToolbarLink::setOpener(Opener opener)
{
    // Replaces the opener for all links; an empty function brings back the placeholder.
    assemblyPlanOpener() = std::move(opener);
}

} // namespace features::orders
