#pragma once

#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/documents/order_pdf_export.h"
#include "features/orders/documents/order_workshop_sheet_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace features::orders {

class OrderFollower;

// One open work-order screen: the workshop sheet of the order and whether its document is being
// made. Once following, a change of the stored order (a revision approved on another computer
// rebuilds its tank) makes the sheet again. Screens redraw on `changed`.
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
    // Follows the stored order from now on.
    void follow();

Q_SIGNALS:
    void changed();

private:
    void applySheetData(const OrderWorkshopSheetData &sheet);
    void setExporting(bool value);
    QCoro::Task<void> reloadSheet(Order order, int generation);

    Order order_;
    bool isLoading_ = true;
    bool isExportingPdf_ = false;
    std::optional<calculator::TankParametersModel> tankParameters_;
    std::optional<OrderWorkshopPdfSheetLayout> sheetLayout_;
    QList<OrderWorkOrderMaterialRow> materialRows_;
    OrderFollower *follower_ = nullptr;
    // Bumped by every stored order that arrives, so a sheet made for an older one is dropped.
    int sheetGeneration_ = 0;
};

} // namespace features::orders
