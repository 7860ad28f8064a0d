/*
 * Draws an order's workshop data as a summary card, a material list, a tank drawing and, when the
 * policy allows it, a PDF shortcut. open loads the sheet before it pushes the route, so the
 * controller starts with its data in place, and follow then brings in later changes of the stored
 * order. The controller's changed signal, like a change of locale, dark mode or user, runs
 * rebuild, which replaces the whole column.
 */
#include "features/orders/documents/pages/order_work_order_detail_page.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/orders/documents/pages/order_work_order_detail_controller.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "features/orders/documents/order_workshop_pdf_layout.h"
#include "features/orders/documents/order_workshop_pdf_policy.h"
#include "features/orders/detail/widgets/order_detail_page_skeleton.h"
#include "features/orders/detail/widgets/order_detail_view_pdf_shortcut.h"
#include "features/orders/documents/widgets/order_document_panels.h"
#include "features/orders/documents/widgets/order_document_views.h"
#include "features/orders/documents/widgets/order_work_order_material_table.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>
#include <QCoroFuture>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr int kWorkOrderBlockGap = 16;

} // namespace

OrderWorkOrderDetailPage::OrderWorkOrderDetailPage(Order order, const OrderWorkshopSheetData &sheet, QWidget *parent)
    : OrderDocumentPage(QStringLiteral("orderWorkOrderDetailPage"), parent)
    , controller_(std::make_shared<OrderWorkOrderDetailController>(sheet, std::move(order)))
{
    VyrelThemeScope::followLanguage(titleLabel(), [this] { updateTitle(); });
    AppSettings &settings = AppSettings::instance();
    connect(&settings, &AppSettings::localeChanged, this, &OrderWorkOrderDetailPage::rebuild);
    connect(&settings, &AppSettings::isDarkChanged, this, &OrderWorkOrderDetailPage::rebuild);
    // The PDF shortcut depends on the signed-in user, so a new user needs a redraw.
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &OrderWorkOrderDetailPage::rebuild);
    connect(controller_.get(), &OrderWorkOrderDetailController::changed, this, &OrderWorkOrderDetailPage::rebuild);
    rebuild();
    // Comes after the connection to changed and the first drawing, so whatever following reports
    // redraws a page that is already complete.
    controller_->follow();
}

OrderWorkOrderDetailPage::~OrderWorkOrderDetailPage()
{
    // A running export can keep the shared controller alive beyond the page, so its signals are
    // cut before the page's members go.
    disconnect(controller_.get(), nullptr, this, nullptr);
}

ui::AppRoute *OrderWorkOrderDetailPage::route(Order order, OrderWorkshopSheetData sheet)
{
    // The page is built from the lambda's copies, which do not depend on the caller's values still
    // existing.
    return new AppPageRoute([order, sheet]() -> QWidget * { return new OrderWorkOrderDetailPage(order, sheet); });
}

QCoro::Task<void> OrderWorkOrderDetailPage::open(QWidget *context, Order order)
{
    // The context may be destroyed while the sheet loads. The guard turns null then, and the call
    // ends without showing a screen.
    const QPointer<QWidget> guard(context);
    // The order is not moved here, because the route still needs it after the wait.
    QCoro::Task<OrderWorkshopSheetData> loading = OrderWorkshopSheetService::load(order);
    OrderWorkshopSheetData sheet = co_await std::move(loading);
    AppNavigator *navigator = guard ? AppNavigator::of(guard.data()) : nullptr;
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(route(std::move(order), std::move(sheet)));
    co_await closed;
}

void OrderWorkOrderDetailPage::updateTitle()
{
    // The whole localized label takes the placeholder's place, not the bare number.
    titleLabel()->setText(LabelTranslation::translate(QStringLiteral("order_work_order_detail_title"))
                              .replace(QStringLiteral("{number}"),
                                       OrderWorkOrderDisplay::localizedLabel(controller_->order())));
}

void OrderWorkOrderDetailPage::rebuild()
{
    updateTitle();
    const OrderWorkOrderDetailController &controller = *controller_;
    // Set before the early return, so the hold matches the export state even when only the outline
    // is drawn.
    setHoldsBack(controller.isExportingPdf());
    // The layout and the tank are optional parts of a sheet and both are dereferenced below, so
    // one missing part keeps the outline up.
    if (controller.isLoading() || !controller.sheetLayout() || !controller.tankParameters()) {
        showContent(new OrderWorkOrderDetailPageSkeleton, false);
        return;
    }
    // These references point into the controller, whose next sheet overwrites them. They serve
    // this run only, and the shortcut's lambda does not capture them.
    const OrderWorkshopPdfSheetLayout &sheet = *controller.sheetLayout();
    const calculator::TankParametersModel &tank = *controller.tankParameters();
    const QString language = AppSettings::instance().locale();

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("orderWorkOrderColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kWorkOrderBlockGap);
    // Without a card factory just the summary is left out; the blocks below it are still added.
    if (const auto &makeCard = OrderDocumentViews::current().sectionCard) {
        QWidget *summary = makeCard(QStringLiteral("order_workshop_pdf_section_order"),
                                    OrderWorkOrderDetailDisplay::summaryRows(sheet, language, controller.order()));
        summary->setObjectName(QStringLiteral("orderWorkOrderSummary"));
        layout->addWidget(summary);
    }
    layout->addWidget(new OrderWorkOrderMaterialList(controller.materialRows(), sheet.totalSteelWeightLabel,
                                                     sheet.totalSteelWeightValue));
    layout->addWidget(new OrderWorkOrderIsometricPanel(tank.b(), tank.a(), tank.h()));
    if (OrderWorkshopPdfPolicy::canGenerateWorkshopPdf(controller.order(),
                                                       auth::AuthController::instance().currentUser())) {
        // A click can arrive when the page is already gone, so the lambda holds it through a
        // guarded pointer.
        const QPointer<OrderWorkOrderDetailPage> self(this);
        layout->addWidget(new OrderDetailViewPdfShortcut(controller.isExportingPdf(), [self] {
            if (!self)
                return;
            // The two callbacks share ownership of the controller, so completePdfExport has a live
            // object to act on even if the page goes away before the export ends.
            std::shared_ptr<OrderWorkOrderDetailController> owner = self->controller_;
            DetachedTask::start(self->generatePdf([owner] { return owner->exportPdf(); },
                                                  [owner] { owner->completePdfExport(); }));
        }));
    }
    showContent(column, true);
}

} // namespace features::orders
