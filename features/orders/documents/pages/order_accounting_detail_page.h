#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/documents/pages/order_document_page.h"

#include <QCoroTask>

#include <memory>

namespace ui {
class AppRoute;
}

namespace features::orders {

class OrderAccountingDetailController;

// The accounting of an approved order: its financial record beside the costs recomputed from the
// source offer, every amount in the currency chosen on the toolbar, and its PDF. Only a user who
// may see the order's money is shown any of it, however the screen was reached.
class OrderAccountingDetailPage : public OrderDocumentPage {
    Q_OBJECT

public:
    OrderAccountingDetailPage(Order order, FinancialRecord record, QWidget *parent = nullptr);
    ~OrderAccountingDetailPage() override;

    static ui::AppRoute *route(Order order, FinancialRecord record);
    // Refuses with a message a user who may not see the record; otherwise shows the screen and
    // completes when it closes. True when it was shown.
    static QCoro::Task<bool> open(QWidget *context, Order order, FinancialRecord record);

    OrderAccountingDetailController &controller() const { return *controller_; }
    // The signed-in user may not see this order's record: nothing of it is read or shown.
    bool isRefused() const { return refused_; }

private:
    void rebuild();
    void updateTitle();

    std::shared_ptr<OrderAccountingDetailController> controller_;
    bool refused_ = false;
};

} // namespace features::orders
