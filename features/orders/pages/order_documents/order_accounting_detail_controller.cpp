/*
 * Keeps the state behind one open accounting screen: the order, its financial record, the offer
 * that record names, the display currency and two busy flags. load() reads the record and offer
 * that are still absent, and exportPdf() does nothing until a record is there. The setters emit
 * `changed` only when their value really changes. The exporting flag is cleared through the
 * callback given to the export run or by completePdfExport().
 */
#include "features/orders/pages/order_documents/order_accounting_detail_controller.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/pages/order_documents/order_pdf_export_run.h"
#include "features/orders/services/order_accounting_pdf_service.h"
#include "features/orders/repositories/financial_record_repository.h"

#include <QPointer>

namespace features::orders {

OrderAccountingDetailController::OrderAccountingDetailController(std::optional<FinancialRecord> record, Order order,
                                                                 QObject *parent)
    : QObject(parent)
    , order_(std::move(order))
    , financialRecord_(std::move(record))
{
    if (financialRecord_)
        displayCurrency_ = financialRecord_->currency;
    // Busy from the start, so the setLoading(true) of a first load() finds nothing to change and
    // emits no signal.
    isLoading_ = true;
}

void OrderAccountingDetailController::setDisplayCurrency(const QString &code)
{
    if (displayCurrency_ == code)
        return;
    displayCurrency_ = code;
    Q_EMIT changed();
}

void OrderAccountingDetailController::setLoading(bool value)
{
    if (isLoading_ == value)
        return;
    isLoading_ = value;
    Q_EMIT changed();
}

void OrderAccountingDetailController::setExporting(bool value)
{
    if (isExportingPdf_ == value)
        return;
    isExportingPdf_ = value;
    Q_EMIT changed();
}

QCoro::Task<void> OrderAccountingDetailController::load()
{
    // The controller can be destroyed while a read is awaited. Each await is therefore followed by
    // a check of this pointer before a member is touched.
    const QPointer<OrderAccountingDetailController> self(this);
    setLoading(true);
    std::exception_ptr failure;
    try {
        // A record passed to the constructor or found by an earlier load is kept; only an absent
        // one is read, for the order's active revision number.
        if (!financialRecord_) {
            QCoro::Task<std::optional<FinancialRecord>> reading =
                AppRepositoryRegistry::financialRecordRepository().getFinancialRecord(order_.id,
                                                                                      order_.activeRevisionNumber);
            std::optional<FinancialRecord> record = co_await std::move(reading);
            if (!self)
                co_return;
            financialRecord_ = std::move(record);
        }
        if (!financialRecord_) {
            offer_.reset();
        } else {
            // Every load with a record returns the display currency to the record's own, replacing
            // one chosen through setDisplayCurrency.
            displayCurrency_ = financialRecord_->currency;
            if (!offer_) {
                QCoro::Task<std::optional<offers::Offer>> reading =
                    AppRepositoryRegistry::offerRepository().getOfferById(financialRecord_->sourceOfferId);
                std::optional<offers::Offer> offer = co_await std::move(reading);
                if (!self)
                    co_return;
                offer_ = std::move(offer);
            }
        }
    } catch (...) {
        // Held back until the loading flag is cleared, so a failed read does not leave the screen
        // busy; the caller still gets the exception below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setLoading(false);
    // Sent even when setLoading changed nothing, for example after an overlapping load already
    // cleared the flag, because the record, offer or currency may be new.
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<std::optional<OrderPdfExport>> OrderAccountingDetailController::exportPdf()
{
    if (!financialRecord_ || isExportingPdf_)
        co_return std::nullopt;
    setExporting(true);
    QCoro::Task<std::optional<OrderPdfExport>> running = runOrderPdfExport(
        this, [this] { return OrderAccountingPdfService::exportPdf(displayCurrency_, offer_, order_, *financialRecord_); }, [this] { setExporting(false); });
    std::optional<OrderPdfExport> pdf = co_await std::move(running);
    co_return pdf;
}

void OrderAccountingDetailController::completePdfExport()
{
    setExporting(false);
}

} // namespace features::orders
