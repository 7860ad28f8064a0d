/*
 * Checks who gets an order's PDF files, by signing users in and calling the export services
 * directly. A refusal is an empty result, and the PDF folder is listed to prove that nothing was
 * written. The refused calls run first and the owner's successful exports last, because the folder
 * must still be empty in between. The exports are then checked for name, labels, folder and PDF
 * header.
 */
#include "common/pdf/local_pdf_file_service.h"
#include "features/orders/documents/order_accounting_pdf_service.h"
#include "features/orders/documents/order_workshop_pdf_service.h"
#include "tests/features/orders/orders_backend_fixture.h"

#include <QDir>
#include <QFile>

namespace orderstest {
namespace {

// Signed in through the application's own sign-in on the in-process back end: the services
// decide from the signed-in user, whatever the screen showed.
class OrderPdfRightsTest : public OrdersBackendFixture {
protected:
    void SetUp() override
    {
        OrdersBackendFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before its members are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        common::LocalPdfFileService::setDirectoriesForTesting(dir.filePath(QStringLiteral("pdf")),
                                                              dir.filePath(QStringLiteral("downloads")));
        // The expected file names are English: the volume is written 12.5, with a point.
        AppSettings::instance().bindableLocale().setValue(QStringLiteral("en"));
    }
    void TearDown() override
    {
        common::LocalPdfFileService::setDirectoriesForTesting({}, {});
        OrdersBackendFixture::TearDown();
    }

    // Approved work order 3001 of the owner, shared with nobody.
    Order ownersOrder() const
    {
        Order order = anOrder(QStringLiteral("order-1"), ownerA);
        order.status = OrderStatus::approved;
        order.workOrderNumber = 3001;
        return order;
    }
    FinancialRecord recordOf(const Order &order) const
    {
        FinancialRecord record;
        record.id = order.id;
        record.orderId = order.id;
        // The order must have a work order number; dereferencing an empty optional is undefined.
        record.workOrderNumber = *order.workOrderNumber;
        record.customerTitle = order.customerTitle;
        record.currency = QStringLiteral("TL");
        record.priceExclVat = 1000;
        record.priceInclVat = 1200;
        record.approvedAt = at();
        return record;
    }
    // A folder that doesn't exist lists as empty, so this also works before the first export.
    QStringList files() const { return QDir(dir.filePath(QStringLiteral("pdf"))).entryList(QDir::Files); }
};

TEST_F(OrderPdfRightsTest, AUserWhoMayNotSeeTheOrderGetsNoFileAndTheOwnerGetsBoth)
{
    const Order order = ownersOrder();
    signInUser(QStringLiteral("staff@a.test"));
    EXPECT_FALSE(valueOf(OrderWorkshopPdfService::exportPdf(order)));
    EXPECT_FALSE(valueOf(OrderAccountingPdfService::exportPdf(QStringLiteral("TL"), std::nullopt, order, recordOf(order))));
    // An order still awaiting approval has no work order to print, even for its owner.
    signOutUser();
    signInUser(QStringLiteral("owner@a.test"));
    // Changes a copy, because the approved order is exported further down.
    Order pending = order;
    pending.status = OrderStatus::pendingApproval;
    EXPECT_FALSE(valueOf(OrderWorkshopPdfService::exportPdf(pending)));
    // One check covers all three refused exports above.
    EXPECT_TRUE(files().isEmpty());

    const std::optional<OrderPdfExport> workshop = valueOf(OrderWorkshopPdfService::exportPdf(order));
    ASSERT_TRUE(workshop);
    EXPECT_EQ(workshop->fileName, QStringLiteral("WO-3001 Acme Su Ltd. 12.5m3.pdf"));
    EXPECT_FALSE(workshop->workOrderLabel);
    EXPECT_TRUE(workshop->viewerTitle.contains(QStringLiteral("3001")));
    const std::optional<OrderPdfExport> accounting =
        valueOf(OrderAccountingPdfService::exportPdf(QStringLiteral("TL"), std::nullopt, order, recordOf(order)));
    ASSERT_TRUE(accounting);
    // The customer's name ends in a full stop, which stays in front of the extension, hence the
    // two dots.
    EXPECT_EQ(accounting->fileName, QStringLiteral("ACC-3001 Acme Su Ltd..pdf"));
    EXPECT_EQ(accounting->workOrderLabel, QStringLiteral("3001"));
    for (const OrderPdfExport &exported : {*workshop, *accounting}) {
        EXPECT_EQ(QFileInfo(exported.filePath).absolutePath(), QDir(dir.filePath(QStringLiteral("pdf"))).absolutePath());
        QFile file(exported.filePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // PDF files begin with this marker, so an empty file or other content fails.
        EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    }
}

} // namespace
} // namespace orderstest
