/*
 * Checks the life of the PDF viewer that opens for an exported order document. The fixture
 * generates the PDF once, keeps its bytes and writes them to disk, so the tests can compare both
 * the path shown and the content copied. Opening is a coroutine tied to the viewer: a test starts
 * it, polls until the viewer is on the navigator, and must pop that route before waiting for the
 * coroutine to finish.
 */
#include "common/pdf/app_pdf_viewer_scaffold.h"
#include "features/orders/documents/pages/order_pdf_export_opener.h"
#include "features/orders/documents/pages/order_workshop_pdf_viewer_screen.h"
#include "features/orders/documents/order_accounting_pdf_service.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/order_pdf_fixture.h"
#include "ui/navigation/app_navigator.h"
#include "ui/scaffold/app_nested_page_header.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

namespace orderpdf {
namespace {

// The viewer on a real navigator, opened with a document written to the private folder.
class OrderPdfViewerTest : public OrderPdfFixture {
protected:
    void SetUp() override
    {
        OrderPdfFixture::SetUp();
        page_ = new QWidget;
        window_ = std::make_unique<NavigatorWindow>(page_);
        bytes_ = QCoro::waitFor(
            OrderAccountingPdfService::generatePdfBytes(QStringLiteral("TL"), std::nullopt, approvedOrder(), record()));
        exported_.fileName = buildOrderAccountingPdfFileName(record());
        exported_.filePath = common::LocalPdfFileService::writeDocument(exported_.fileName, bytes_);
        exported_.viewerTitle = QStringLiteral("Work order");
    }
    // The window goes first, so no viewer is still alive when the base fixture cleans up.
    void TearDown() override
    {
        window_.reset();
        OrderPdfFixture::TearDown();
    }

    OrderWorkshopPdfViewerScreen *viewer() const { return window_->find<OrderWorkshopPdfViewerScreen>(); }

    QWidget *page_ = nullptr;
    std::unique_ptr<NavigatorWindow> window_;
    QByteArray bytes_;
    OrderPdfExport exported_;
};

TEST_F(OrderPdfViewerTest, TheOpeningLastsUntilTheViewerIsClosed)
{
    struct Case {
        std::optional<QString> label;
        QString subtitle;
    };
    // A label of 3012 must appear as the subtitle 3012, while a missing label must leave the
    // subtitle empty.
    for (const Case &c : {Case{QStringLiteral("3012"), QStringLiteral("3012")}, Case{std::nullopt, QString()}}) {
        exported_.workOrderLabel = c.label;
        QCoro::Task<void> opening = OrderPdfExportOpener::open(page_, exported_);
        ASSERT_TRUE(testsupport::waitUntil([&] { return viewer() != nullptr; }));
        OrderWorkshopPdfViewerScreen *screen = viewer();
        EXPECT_EQ(screen->filePath(), exported_.filePath);
        EXPECT_EQ(screen->header()->titleLabel()->text(), QStringLiteral("Work order"));
        // The header may have no subtitle label at all, which counts here as empty text. QString
        // treats null and empty as equal, so either form passes the second case.
        const QString subtitle = screen->header()->subtitleLabel() ? screen->header()->subtitleLabel()->text() : QString();
        EXPECT_EQ(subtitle, c.subtitle);
        EXPECT_EQ(screen->openOnComputerButton()->toolTip(), QStringLiteral("Open on computer"));
        EXPECT_EQ(screen->shareButton()->toolTip(), QStringLiteral("Share"));
        // Still pending while the viewer is open; the pop below is what lets the wait after it
        // return.
        EXPECT_FALSE(opening.isReady());

        ASSERT_TRUE(ui::AppNavigator::popRouteOf(screen));
        QCoro::waitFor(std::move(opening));
        // Without this wait the next round could find the old viewer and check it against the new
        // case.
        ASSERT_TRUE(testsupport::waitUntil([&] { return viewer() == nullptr; }));
    }
}

TEST_F(OrderPdfViewerTest, OpenOnComputerCopiesTheDocumentJustExported)
{
    QCoro::Task<void> opening = OrderPdfExportOpener::open(page_, exported_);
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer() != nullptr; }));
    static_cast<QAbstractButton *>(viewer()->openOnComputerButton())->click();
    QFile copy(dir_.filePath(QStringLiteral("downloads/ACC-3012 ABC Depo.pdf")));
    // Nothing runs the event loop between the click and this line, so the copy has to be complete
    // when click() returns.
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes_);
    ui::AppNavigator::popRouteOf(viewer());
    QCoro::waitFor(std::move(opening));
}

TEST_F(OrderPdfViewerTest, AContextThatIsGoneGetsNoViewer)
{
    // QPointer turns null when its widget is deleted, so open() receives a null context and not a
    // dangling pointer.
    QPointer<QWidget> gone = new QWidget;
    delete gone;
    QCoro::waitFor(OrderPdfExportOpener::open(gone, exported_));
    // Gives a route push that was merely queued the chance to show up before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer(), nullptr);
}

} // namespace
} // namespace orderpdf
