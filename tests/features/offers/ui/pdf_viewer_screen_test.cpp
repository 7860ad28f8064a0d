/*
 * Checks how a generated offer PDF reaches the viewer: as a preview without sharing, as an opening
 * after a create with sharing, and not at all when the page that asked for it is gone. The tests
 * run the service's coroutines to their end and then look for the viewer on the navigator. Files
 * are written below the base fixture's temporary folder, so what was stored can be checked on
 * disk.
 */
#include "common/pdf/app_pdf_viewer_scaffold.h"
#include "core/localization/label_translation.h"
#include "features/offers/pages/pdf_viewer_screen.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offer_pdf_fixture.h"
#include "ui/scaffold/app_nested_page_header.h"

#include <QAbstractButton>
#include <QLabel>

using namespace offerpdf;

namespace {

// The viewer on a real navigator: the preview offers no sharing, the opening after a create
// does, and a page that is gone gets no viewer.
class PdfViewerScreenTest : public OfferPdfFixture {
protected:
    void SetUp() override
    {
        OfferPdfFixture::SetUp();
        core::LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        page_ = new QWidget;
        window_ = std::make_unique<NavigatorWindow>(page_);
    }
    void TearDown() override
    {
        // The window goes first, taking an open viewer with it, before the language changes and
        // the base fixture cleans up.
        window_.reset();
        core::LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        OfferPdfFixture::TearDown();
    }

    // Null while no viewer is on the navigator, which the waits below and the last test rely on.
    PdfViewerScreen *viewer() const { return window_->find<PdfViewerScreen>(); }

    QWidget *page_ = nullptr;
    std::unique_ptr<NavigatorWindow> window_;
};

TEST_F(PdfViewerScreenTest, ThePreviewShowsTheDocumentWithoutSharing)
{
    QCoro::waitFor(PdfGenerationService::generateAndOpenPdf(page_, plainOffer()));
    // The service's task can finish before the viewer can be found, so its appearance is awaited
    // separately.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer() != nullptr; }));
    PdfViewerScreen *screen = viewer();
    EXPECT_FALSE(screen->showShare());
    // Without sharing the button is not built at all, rather than built and hidden.
    EXPECT_EQ(screen->shareButton(), nullptr);
    ASSERT_NE(screen->openOnComputerButton(), nullptr);
    EXPECT_EQ(screen->openOnComputerButton()->toolTip(), QStringLiteral("Open on computer"));
    EXPECT_EQ(screen->offerId(), QStringLiteral("18CC251F400"));
    EXPECT_EQ(screen->fileName(), QStringLiteral("Acme Su Ltd. 13.99 G 18CC251F400.pdf"));
    EXPECT_TRUE(QFile::exists(screen->filePath()));
    EXPECT_EQ(screen->findChild<ui::AppNestedPageHeader *>()->titleLabel()->text(),
              QStringLiteral("Quote - 18CC251F400"));
}

TEST_F(PdfViewerScreenTest, OpeningAfterACreateOffersSharingAndOpenOnComputerCopiesTheFile)
{
    const QByteArray bytes = generate(plainOffer());
    QCoro::waitFor(PdfGenerationService::openGeneratedPdf(page_, plainOffer(), bytes));
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer() != nullptr; }));
    ASSERT_NE(viewer()->shareButton(), nullptr);
    EXPECT_EQ(viewer()->shareButton()->toolTip(), QStringLiteral("Share"));

    // The copy is looked for right after the click, with no events handled in between, so it has
    // to be complete when click() returns.
    static_cast<QAbstractButton *>(viewer()->openOnComputerButton())->click();
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("downloads/Acme Su Ltd. 13.99 G 18CC251F400.pdf"))));
}

TEST_F(PdfViewerScreenTest, APageClosedWhileTheFileIsWrittenGetsTheFileButNoViewer)
{
    const QByteArray bytes = generate(plainOffer());
    // A generation of the same offer holds the file: the opening waits for it to be written.
    auto earlier = PdfGenerationService::generateAndSavePdf(plainOffer());
    // Has no parent and is not on the navigator, so the test can delete it while the opening is
    // suspended.
    auto *gone = new QWidget;
    auto opening = PdfGenerationService::openGeneratedPdf(gone, plainOffer(), bytes);
    delete gone;
    // The earlier generation is finished first because the opening is queued behind it for the
    // same file.
    QCoro::waitFor(std::move(earlier));
    QCoro::waitFor(std::move(opening));
    // Gives a viewer that was pushed late the chance to show up before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer(), nullptr);
    // Both tasks wrote the same offer, and the folder must end up with that single file: no second
    // copy under another name and no leftover of the writing.
    EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("pdf"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Acme Su Ltd. 13.99 G 18CC251F400.pdf")});
}

} // namespace
