#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/documents/pages/order_document_page.h"
#include "features/orders/documents/order_workshop_sheet_service.h"

#include <QCoroTask>

#include <memory>

namespace ui {
class AppRoute;
}

namespace features::orders {

class OrderWorkOrderDetailController;

// What the workshop needs to build an order's tank: its summary, the material list with the
// total steel weight, the tank drawing and the workshop PDF.
class OrderWorkOrderDetailPage : public OrderDocumentPage {
    Q_OBJECT

public:
    OrderWorkOrderDetailPage(Order order, const OrderWorkshopSheetData &sheet, QWidget *parent = nullptr);
    ~OrderWorkOrderDetailPage() override;

    static ui::AppRoute *route(Order order, OrderWorkshopSheetData sheet);
    // Prepares the order's sheet, then shows the screen; completes when it closes.
    static QCoro::Task<void> open(QWidget *context, Order order);

    OrderWorkOrderDetailController &controller() const { return *controller_; }

private:
    void rebuild();
    void updateTitle();

    std::shared_ptr<OrderWorkOrderDetailController> controller_;
};

} // namespace features::orders
