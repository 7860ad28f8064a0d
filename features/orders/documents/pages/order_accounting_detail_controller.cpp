/*
 * Reads an order's financial record and source offer, then keeps both current while the screen is
 * open. The record comes first because it names the offer, and only a successful load starts the
 * follower. After that, a changed record replaces the shown one and sets off a new read of its
 * offer. Coroutines that resume after a repository read check a QPointer before touching members,
 * since the controller may have been destroyed meanwhile.
 */
#include "features/orders/documents/pages/order_accounting_detail_controller.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/documents/pages/order_pdf_export_run.h"
#include "core/utils/detached_task.h"
#include "features/orders/documents/order_accounting_pdf_service.h"
#include "features/orders/detail/order_follower.h"
#include "features/orders/store/financial_record_repository.h"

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
    // Busy from construction, so a screen drawn before load() runs shows loading rather than a
    // missing record.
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
    const QPointer<OrderAccountingDetailController> self(this);
    setLoading(true);
    std::exception_ptr failure;
    try {
        // A record given to the constructor or found by an earlier load is kept, and the read is
        // skipped.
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
            // Every load that has a record returns to its currency, replacing one the user picked
            // before.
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
        // Held back rather than passed on at once, so that the loading state ends and the screen
        // redraws before the caller sees the failure.
        failure = std::current_exception();
    }
    // Needed again here, because a read that throws skips the checks inside the try block.
    if (!self)
        co_return;
    setLoading(false);
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
    follow();
}

void OrderAccountingDetailController::follow()
{
    // A repeated load keeps the existing follower; a second one would deliver every change twice.
    if (follower_)
        return;
    follower_ = new OrderFollower(order_, OrderFollower::Part::order | OrderFollower::Part::record, this);
    connect(follower_, &OrderFollower::orderChanged, this, [this](const std::optional<Order> &order) {
        if (!order || *order == order_)
            return;
        order_ = *order;
        Q_EMIT changed();
    });
    connect(follower_, &OrderFollower::recordChanged, this,
            [this](const std::optional<FinancialRecord> &record) { applyStoredRecord(record); });
    // Started only after both connections are made, so nothing it reports can be missed.
    follower_->start();
}

// A record gone (or no longer readable) leaves the last one shown: the screen is about it.
void OrderAccountingDetailController::applyStoredRecord(const std::optional<FinancialRecord> &record)
{
    if (!record || record == financialRecord_)
        return;
    // For example, with a USD record shown in EUR, an update under the same id stays in EUR, while
    // a record with another id and currency TL switches the screen to TL.
    const bool otherRecord = !financialRecord_ || financialRecord_->id != record->id;
    financialRecord_ = record;
    // A newly approved revision's record is shown in its own currency, as a newly opened screen
    // would; within one record the user's choice stays.
    if (otherRecord)
        displayCurrency_ = record->currency;
    Q_EMIT changed();
    // The cost breakdown is computed from the offer the record names, which a price edit or a
    // revision has changed too.
    DetachedTask::start(rereadOffer(record->sourceOfferId, ++offerGeneration_));
}

// The id is taken by value, as the coroutine can outlive the record it came from.
QCoro::Task<void> OrderAccountingDetailController::rereadOffer(QString offerId, int generation)
{
    const QPointer<OrderAccountingDetailController> self(this);
    QCoro::Task<std::optional<offers::Offer>> reading = AppRepositoryRegistry::offerRepository().getOfferById(std::move(offerId));
    std::optional<offers::Offer> offer = co_await std::move(reading);
    // If two records arrive in quick succession, their reads carry generations 1 and 2; when read
    // 1 finishes last, it finds the counter at 2 and leaves the newer offer alone.
    if (!self || generation != offerGeneration_)
        co_return;
    offer_ = std::move(offer);
    Q_EMIT changed();
}

QCoro::Task<std::optional<OrderPdfExport>> OrderAccountingDetailController::exportPdf()
{
    // The record test also protects the dereference in the lambda below, and the busy test keeps a
    // second click from starting another document.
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
