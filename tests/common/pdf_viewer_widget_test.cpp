/*
 * Runs the PDF viewer widget on documents painted with QPdfWriter, on a file with invalid content,
 * and with a renderer library that cannot be loaded. State that settles after show(), a resize or
 * a double click is polled through waitUntil, since reading it at once could catch the old value.
 * The renderer file name and Qt's message handler are process-wide, so the test that replaces them
 * puts both back before its first assertion. A last check covers the arithmetic of the scaffold's
 * top inset.
 */
#include "common/pdf/app_deferred_pdf_viewer.h"
#include "common/pdf/app_pdf_viewer_scaffold.h"
#include "common/pdf/local_pdf_file_service.h"
#include "common/pdf/pdf_viewer_engine.h"
#include "tests/common/widget_test_support.h"
#include "ui/theme/app_fonts.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace common;

namespace {

// Lives at file level because a Qt message handler is a plain function pointer and cannot capture
// a test's locals.
QStringList capturedLog;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog << message;
}

QString writeSamplePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Declared after the writer so that it is destroyed first: the painter must finish the
    // document while the writer still exists.
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts on its first page, so three pages need only two newPage() calls.
        if (i > 0)
            writer.newPage();
        painter.setFont(QFont(AppFonts::family(), 28));
        painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter,
                         QStringLiteral("Page %1").arg(i + 1));
        painter.fillRect(QRect(200, writer.height() / 3, writer.width() - 400, 400), QColor(0x2E4568));
    }
    return path;
}

class PdfViewerTest : public ::testing::Test {
protected:
    void SetUp() override { LocalPdfFileService::setDirectoriesForTesting(dir_.path() + "/pdf", dir_.path()); }
    void TearDown() override { LocalPdfFileService::setDirectoriesForTesting({}, {}); }
    QTemporaryDir dir_;
};

TEST_F(PdfViewerTest, OpensAMultiPageDocumentAtThePageFitAndDoubleClickTogglesTwiceTheFit)
{
    const QString path = writeSamplePdf(dir_.path() + "/three.pdf", 3);
    AppDeferredPdfViewer viewer(path, 56);
    viewer.resize(1000, 700);
    viewer.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.isReady(); }));
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_FALSE(viewer.hasError());

    // Landscape view: the first page's height fits below the header.
    const auto layout = viewer.layout();
    ASSERT_TRUE(layout);
    const QRectF first = layout->pageRects.first();
    // Of the 700 px height, 64 are taken off and 4 % of the rest is left as margin. A page rect
    // 1000 high would give 636 / 1000 * 0.96, about 0.61.
    const qreal fit = (700.0 - 64) / first.height() * 0.96;
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(viewer.zoom() - fit) < 1e-6; }));
    EXPECT_FALSE(viewer.isFreePan());

    const QPoint tap(500, 300);
    QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, {}, tap);
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(viewer.zoom() - 2 * fit) < 1e-6; }))
        << "fit " << fit << ", zoom " << viewer.zoom();
    // Free pan is polled on its own, so the test does not rely on it switching in the same step as
    // the zoom.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.isFreePan(); }));

    QTest::mouseDClick(viewer.viewport(), Qt::LeftButton, {}, tap);
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(viewer.zoom() - fit) < 1e-6; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !viewer.isFreePan(); }));

    // Resized while at the fit: it re-fits (now portrait, so the width).
    viewer.resize(600, 900);
    // The viewport width is read again at each poll, so the expected zoom follows the viewport
    // while the layout settles.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::abs(viewer.zoom() - viewer.viewport()->width() / first.width() * 0.96) < 1e-6; }));
}

TEST_F(PdfViewerTest, ACorruptDocumentShowsTheLoadErrorAndDoubleClicksAreNotTaken)
{
    const QString path = dir_.path() + "/broken.pdf";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.7\nthis is not a document\n%%EOF\n");
    // Closed before the viewer starts, because file stays in scope and its buffered bytes might
    // otherwise not be on disk yet.
    file.close();

    AppDeferredPdfViewer viewer(path, 56);
    viewer.resize(800, 600);
    viewer.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.hasError(); }));
    EXPECT_FALSE(viewer.isReady());
    EXPECT_FALSE(viewer.handleDoubleTap(QPointF(10, 10)));
}

TEST_F(PdfViewerTest, WithoutTheRendererLibraryTheViewerShowsTheLoadErrorAndLogsWhy)
{
    const QString path = writeSamplePdf(dir_.path() + "/one.pdf", 1);
    // Set before the viewer is created, so its load already meets the wrong name.
    PdfViewerEngine::setModuleFileForTesting("libkorvaline_no_such_renderer.so");
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    {
        AppDeferredPdfViewer viewer(path, 56);
        viewer.resize(800, 600);
        viewer.show();
        // The result is stored, not asserted on the spot: a failing ASSERT_TRUE returns from the
        // test and would leave the handler and the file name in place for later tests.
        const bool failed = testsupport::waitUntil([&] { return viewer.hasError(); });
        qInstallMessageHandler(previous);
        PdfViewerEngine::setModuleFileForTesting({});
        ASSERT_TRUE(failed);
        EXPECT_FALSE(viewer.isReady());
        EXPECT_EQ(viewer.pageCount(), 0);
        EXPECT_FALSE(viewer.handleDoubleTap(QPointF(10, 10)));
        viewer.grab(); // paints the error text, not pages
    }
    const QString log = capturedLog.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Could not load libkorvaline_no_such_renderer.so"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("PDF viewer engine failed: "))) << log.toStdString();
}

TEST(AppPdfViewerScaffold, ChromeInsetIsCappedAtHalfTheScreen)
{
    // An inset of 24 gives 80, well within half of 800, while a height of 100 caps it at 50. A
    // height of 0 is not capped and still gives 80.
    EXPECT_EQ(AppPdfViewerScaffold::chromeTopInsetFor(24, 800), 80);
    EXPECT_EQ(AppPdfViewerScaffold::chromeTopInsetFor(24, 100), 50);
    EXPECT_EQ(AppPdfViewerScaffold::chromeTopInsetFor(24, 0), 80);
}

} // namespace
