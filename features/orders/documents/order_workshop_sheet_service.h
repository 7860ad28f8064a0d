#pragma once

#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/documents/order_work_order_material_list.h"
#include "features/orders/documents/order_workshop_pdf_layout.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace features::orders {

// What the work-order screen and the workshop document show of one order.
struct OrderWorkshopSheetData {
    calculator::TankParametersModel tankParameters;
    OrderWorkshopPdfSheetLayout layout;
    QList<OrderWorkOrderMaterialRow> materialRows;
};

// Builds an order's workshop sheet from its stored geometry and thicknesses and today's settings.
// Nothing is cached: every call recomputes from the order, the settings and the user list.
class OrderWorkshopSheetService {
public:
    // A failure reading the users or inside the bill of materials propagates; no partial sheet.
    static QCoro::Task<OrderWorkshopSheetData> load(Order order);
    // The name of the user who created the order; empty without a creator or a matching user.
    static QCoro::Task<QString> resolvePreparedByName(Order order);
};

} // namespace features::orders
