/*
 * Wraps a title and a caller-built body in a dialog route and pushes it on a navigator, handing
 * back the future of the route's result. The frame is built by the route's callback, which passes
 * the route on to the body so that its widgets can close the dialog.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_vyrel_actions_dialog.h"

#include "common/widgets/vyrel_dialog_route.h"
#include "common/widgets/vyrel_text_label.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::assembly_plan {

QFuture<QVariant> showAssemblyVyrelActionsDialog(QWidget *context, const QString &title,
                                                 std::function<QWidget *(VyrelDialogRoute *route)> body)
{
    // The navigator around the context comes first; the service's one stands in when there is no
    // context or none is found for it.
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        navigator = NavigationService::navigator();
    // Title and body are captured by value, so the builder doesn't depend on the caller's
    // arguments.
    auto *route = new VyrelDialogRoute([title, body](VyrelDialogRoute *r) -> QWidget * {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *frame = new QWidget;
        frame->setObjectName(QStringLiteral("assemblyVyrelActionsDialog"));
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(20, 16, 20, 20);
        column->setSpacing(0);
        QLabel *heading = makeVyrelLabel(title, theme.typography.large());
        heading->setObjectName(QStringLiteral("assemblyVyrelActionsDialogTitle"));
        heading->setWordWrap(true);
        VyrelThemeScope::colorLabel(heading, &VyrelColorScheme::foreground);
        column->addWidget(heading);
        column->addSpacing(16);
        // An empty body function leaves a dialog with just its title.
        if (body)
            column->addWidget(body(r));
        return frame;
    });
    // With no navigator to take the route it has to be deleted here, and its future must be
    // fetched before that.
    if (!navigator) {
        QFuture<QVariant> result = route->result();
        delete route;
        return result;
    }
    return navigator->push(route);
}

} // namespace features::assembly_plan
