/*
 * Checks the arithmetic that scales a PDF page into a viewer and picks the page point to centre
 * on, with a top inset covered by the chrome. The scale comes first, from a single page or from a
 * layout with an optional page number, and the centre is then worked out for that scale. Each fit
 * keeps a factor of 0.96, so a small margin remains.
 */
#include "common/pdf/app_pdf_viewer_page_fit.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

const QRectF kA4(0, 0, 595, 842);

TEST(AppPdfViewerPageFit, PortraitFitsTheWidthLandscapeTheHeightBelowTheChrome)
{
    EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForPage(kA4, QSizeF(800, 1000), 64),
                     800.0 / 595 * 0.96);
    // A view wider than tall is limited by height: 700 less the 64 inset leaves 636 for a page of
    // 842, about 0.725 after the margin.
    EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForPage(kA4, QSizeF(1200, 700), 64),
                     (700.0 - 64) / 842 * 0.96);
    // Square counts as landscape.
    EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForPage(kA4, QSizeF(500, 500), 0), 500.0 / 842 * 0.96);
}

TEST(AppPdfViewerPageFit, ZeroSizesNeverDivideByZero)
{
    // Sizes below 1 count as 1, the view height after the inset included: 0 - 50 becomes 1, hence
    // 1/842 below.
    EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForPage(QRectF(), QSizeF(0, 0), 0), 0.96);
    EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForPage(kA4, QSizeF(0, 0), 50), 1.0 / 842 * 0.96);
    EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForLayout(std::nullopt, 1, QSizeF(800, 600), 0), 1);
}

TEST(AppPdfViewerPageFit, LayoutUsesThePageOrFallsBackToTheDocument)
{
    AppPdfViewerPageFit::Layout layout;
    // Two stacked pages with 8 units around and between them: the width is 842 + 16 = 858 and the
    // height 858 + 595 + 8 = 1461.
    layout.pageRects = {QRectF(8, 8, 595, 842), QRectF(8, 858, 842, 595)};
    layout.documentSize = QSizeF(858, 1461);
    const QSizeF portrait(800, 1000);
    // Pages count from 1, so page 2 is the wide one and 842 is the divisor.
    EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForLayout(layout, 2, portrait, 0), 800.0 / 842 * 0.96);
    for (const std::optional<int> page : {std::optional<int>(), std::optional<int>(0), std::optional<int>(3)})
        EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForLayout(layout, page, portrait, 0),
                         800.0 / 858 * 0.96);
    // Page 9 does not exist, so the document height is used: 700 - 100 = 600 over 1461.
    EXPECT_DOUBLE_EQ(AppPdfViewerPageFit::scaleForLayout(layout, 9, QSizeF(1000, 700), 100),
                     600.0 / 1461 * 0.96);
}

TEST(AppPdfViewerPageFit, CentresShortPagesAndTopAlignsTallOnesUnderTheChrome)
{
    const QSizeF view(1000, 700);
    const double inset = 64;
    // At the fit the page is shorter than the space: centred in the space below the chrome.
    const double fit = AppPdfViewerPageFit::scaleForPage(kA4, view, inset);
    const QPointF centre = AppPdfViewerPageFit::zoomCenterForPage(kA4, view, inset, fit);
    EXPECT_DOUBLE_EQ(centre.x(), 297.5);
    // Moving the centre up by about 44 page units (421 to 377) lowers the page by 32 pixels on
    // screen, half the inset.
    EXPECT_DOUBLE_EQ(centre.y(), 421 - inset / (2 * fit));
    // Twice the fit: taller than the space, so the page top sits exactly under the chrome.
    const QPointF tall = AppPdfViewerPageFit::zoomCenterForPage(kA4, view, inset, 2 * fit);
    // Turns the page top back into a screen position: the zoom centre lies at half the view
    // height, and page distances grow by the scale.
    const double topOnScreen = view.height() / 2 - (tall.y() - kA4.top()) * 2 * fit;
    EXPECT_NEAR(topOnScreen, inset, 1e-9);
    // A non-positive scale counts as 1.
    EXPECT_EQ(AppPdfViewerPageFit::zoomCenterForPage(kA4, view, 0, 0),
              AppPdfViewerPageFit::zoomCenterForPage(kA4, view, 0, 1));
}

} // namespace
