#pragma once

#include "features/calculator/models/tank_parameters_model.h"
#include "features/features_namespace.h"
#include "features/orders/models/order.h"
#include "features/orders/services/order_pdf_export.h"
#include "features/orders/services/order_workshop_sheet_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace features::orders {

// One open work-order screen: the workshop sheet it was opened with and whether its document is
// being made. Nothing is read again while it is open. Screens redraw on `changed`.
class OrderWorkOrderDetailController : public QObject {
    Q_OBJECT

public:
    OrderWorkOrderDetailController(const OrderWorkshopSheetData &sheet, Order order, QObject *parent = nullptr);

    const Order &order() const { return order_; }
    bool isLoading() const { return isLoading_; }
    bool isExportingPdf() const { return isExportingPdf_; }
    const std::optional<calculator::TankParametersModel> &tankParameters() const { return tankParameters_; }
    const std::optional<OrderWorkshopPdfSheetLayout> &sheetLayout() const { return sheetLayout_; }
    const QList<OrderWorkOrderMaterialRow> &materialRows() const { return materialRows_; }

    // None while a document is already being made or when the user may not have it. The busy
    // state it starts lasts until completePdfExport.
    QCoro::Task<std::optional<OrderPdfExport>> exportPdf();
    void completePdfExport();

Q_SIGNALS:
    void changed();

private:
    void applySheetData(const OrderWorkshopSheetData &sheet);
    void setExporting(bool value);

    Order order_;
    bool isLoading_ = true;
    bool isExportingPdf_ = false;
    std::optional<calculator::TankParametersModel> tankParameters_;
    std::optional<OrderWorkshopPdfSheetLayout> sheetLayout_;
    QList<OrderWorkOrderMaterialRow> materialRows_;
};

} // namespace features::orders
