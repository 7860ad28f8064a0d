#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/documents/order_pdf_export.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace features::orders {

class OrderFollower;

// One open accounting screen: the order's financial record, its source offer once read, the
// currency its amounts are shown in and whether its document is being made. Once loaded it
// follows the stored order and the record of its active revision, so a revision approved or a
// price carried over on another computer shows at once, in the view and in the next document.
// Screens redraw on `changed`.
class OrderAccountingDetailController : public QObject {
    Q_OBJECT

public:
    OrderAccountingDetailController(std::optional<FinancialRecord> record, Order order, QObject *parent = nullptr);

    const Order &order() const { return order_; }
    bool isLoading() const { return isLoading_; }
    bool isExportingPdf() const { return isExportingPdf_; }
    const std::optional<FinancialRecord> &financialRecord() const { return financialRecord_; }
    const std::optional<offers::Offer> &offer() const { return offer_; }
    // "TL", "USD" or "EUR"; the screen opens in the record's.
    const QString &displayCurrency() const { return displayCurrency_; }
    void setDisplayCurrency(const QString &code);

    // Reads the record when none was given, then its source offer, then follows both as stored.
    // A failing read ends the loading state and passes on.
    QCoro::Task<void> load();
    // None without a record, while a document is already being made, or when the user may not
    // have it. The busy state it starts lasts until completePdfExport.
    QCoro::Task<std::optional<OrderPdfExport>> exportPdf();
    void completePdfExport();

Q_SIGNALS:
    void changed();

private:
    void setLoading(bool value);
    void setExporting(bool value);
    void follow();
    void applyStoredRecord(const std::optional<FinancialRecord> &record);
    QCoro::Task<void> rereadOffer(QString offerId, int generation);

    Order order_;
    bool isLoading_ = false;
    bool isExportingPdf_ = false;
    std::optional<FinancialRecord> financialRecord_;
    std::optional<offers::Offer> offer_;
    QString displayCurrency_ = QStringLiteral("TL");
    OrderFollower *follower_ = nullptr;
    // Bumped by every record that arrives, so a late read of an older record's offer is dropped.
    int offerGeneration_ = 0;
};

} // namespace features::orders
