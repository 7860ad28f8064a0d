/*
 * Tests the content, layout, colours, file names and failures of the accounting and workshop PDFs.
 * Most tests go through the services with the fixture's order and record; those that need unusual
 * rows or drawings fill an input struct and call the document builders directly. Either way the
 * bytes are read back as squeezed text or as a rendered first page, since the PDF itself can't be
 * compared as plain text. Language and branding are shared state the services pick up, so a test
 * sets them before it generates.
 */
#include "tests/features/orders/order_pdf_fixture.h"

#include "core/utils/caught.h"
#include "core/utils/state_error.h"
#include "features/offers/services/parts/pdf_translate.h"
#include "features/orders/documents/order_accounting_pdf_service.h"
#include "features/orders/documents/order_workshop_pdf_service.h"
#include "features/orders/documents/parts/order_accounting_pdf_document.h"
#include "features/orders/documents/parts/order_workshop_pdf_document.h"

#include <QDir>

namespace orderpdf {
namespace {

// Looks expected wording up by key, so an assertion follows the translation instead of repeating
// it. Callers squeeze the result when the page text is squeezed.
QString pdfTr(const char *key, const char *language = "en")
{
    return offers::pdfTranslate(QString::fromLatin1(key), QString::fromLatin1(language));
}

// Runs the task to its end and returns the message of the exception it threw. The result is empty
// when the task succeeds, and also when the exception isn't derived from std::exception.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    core::Caught<T> outcome = QCoro::waitFor(core::caught(std::move(task)));
    if (!outcome.error)
        return {};
    try {
        // An exception_ptr can't be read directly; rethrowing it is the way to reach its message.
        std::rethrow_exception(outcome.error);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// The document's own input with fonts and a drawing, for layouts the services rarely produce.
OrderAccountingPdfInput accountingInput()
{
    // The display rows stay empty, so a test adds just the sections it wants to see printed.
    OrderAccountingPdfInput input;
    input.record = record();
    input.languageCode = QStringLiteral("en");
    input.fonts = loadOrderPdfFonts();
    input.displayCurrency = QStringLiteral("TL");
    input.isometricDrawing = QImage(120, 90, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before use.
    input.isometricDrawing.fill(Qt::lightGray);
    return input;
}

class OrderPdfTest : public OrderPdfFixture {
protected:
    // The order is number 3001 while the default record is 3012, so a page showing 3012 proves
    // that the accounting document prints the record's number.
    QByteArray accounting(const QString &currency, const FinancialRecord &r = record())
    {
        return QCoro::waitFor(OrderAccountingPdfService::generatePdfBytes(currency, std::nullopt, approvedOrder(), r));
    }
    QByteArray workshop(const Order &order) { return QCoro::waitFor(OrderWorkshopPdfService::generatePdfBytes(order)); }
};

// Characters that file names can't hold act as spaces, and runs of spaces shrink to one: A:B * "C"
// ends up as A B C. The language decides how the workshop name writes its volume.
TEST_F(OrderPdfTest, FileNamesAreSafeAndWrittenInTheDocumentsLanguage)
{
    struct AccountingCase {
        const char *customer;
        const char *expected;
    };
    // A customer of blanks alone leaves no trailing space after the number.
    for (const AccountingCase &c : {AccountingCase{"ABC / Depo", "ACC-3012 ABC Depo.pdf"},
                                    AccountingCase{"  ", "ACC-3012.pdf"},
                                    AccountingCase{"A:B * \"C\"", "ACC-3012 A B C.pdf"}}) {
        FinancialRecord r = record();
        r.customerTitle = QString::fromUtf8(c.customer);
        EXPECT_EQ(buildOrderAccountingPdfFileName(r), QString::fromUtf8(c.expected)) << c.customer;
    }

    struct WorkshopCase {
        const char *customer;
        double volume;
        const char *language;
        const char *expected;
    };
    // The volume follows the language's number format: 12.5 is 12,5 in Turkish, 1234.5 is 1,234.5
    // in English, and a whole 12 gets no decimals.
    for (const WorkshopCase &c : {WorkshopCase{"Delta / Site 2", 12.5, "tr", "WO-3001 Delta Site 2 12,5m3.pdf"},
                                  WorkshopCase{"Delta / Site 2", 12, "tr", "WO-3001 Delta Site 2 12m3.pdf"},
                                  WorkshopCase{"Delta / Site 2", 1234.5, "en", "WO-3001 Delta Site 2 1,234.5m3.pdf"},
                                  WorkshopCase{"   ", 12.5, "tr", "WO-3001 12,5m3.pdf"}}) {
        Order order = approvedOrder();
        order.customerTitle = QString::fromUtf8(c.customer);
        order.volume = c.volume;
        EXPECT_EQ(buildOrderWorkshopPdfFileName(order, QString::fromLatin1(c.language)), QString::fromUtf8(c.expected))
            << c.customer << " " << c.volume;
    }
}

// Generates the same record twice, plain and revised, so that the revision label and the rate row
// are each checked as absent and as present.
TEST_F(OrderPdfTest, TheAccountingDocumentShowsTheRevisionAndTheDisplayCurrency)
{
    // Unrevised, in lira: the number alone and a currency card of one row.
    const QString plain = squeeze(pageTexts(accounting(QStringLiteral("TL"))).join(QString()));
    EXPECT_TRUE(plain.contains(squeeze(pdfTr("order_accounting_pdf_title"))));
    EXPECT_TRUE(plain.contains(QStringLiteral("3012")));
    EXPECT_TRUE(plain.contains(QStringLiteral("ABCDepo")));
    EXPECT_FALSE(plain.contains(QStringLiteral("Revision")));
    // The record itself is in dollars with a rate; the row is missing because the display currency
    // is lira.
    EXPECT_FALSE(plain.contains(squeeze(pdfTr("offer_detail_exchange_rate"))));

    // Revision 2 in Turkish, in dollars: the upper-cased label and the rate row.
    setLanguage(QStringLiteral("tr"));
    FinancialRecord revised = record();
    revised.revisionNumber = 2;
    const QString text = squeeze(pageTexts(accounting(QStringLiteral("USD"), revised)).join(QString()));
    // Turkish upper-cases i to a dotted İ; the general rule would give REVIZYON2 and fail here.
    EXPECT_TRUE(text.contains(QStringLiteral("REVİZYON2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(squeeze(pdfTr("offer_detail_exchange_rate", "tr"))));
    // Checks the rounding to two decimals and the decimal comma together: 38.4567 becomes 38,46.
    EXPECT_TRUE(text.contains(QStringLiteral("1USD=38,46TL"))) << text.toStdString();
}

// Builds the document from rows chosen here: first one pricing row alone, then the same input with
// 140 terms, enough to fill three pages or more.
TEST_F(OrderPdfTest, EmptyAccountingSectionsAreLeftOutAndLongOnesRunOnWithPageNumbers)
{
    OrderAccountingPdfInput input = accountingInput();
    input.display.pricingRows = {{QStringLiteral("Net price"), QStringLiteral("1,000.00 TL"), true}};
    const QString shortText = squeeze(pageTexts(OrderAccountingPdfDocument::build(input)).join(QString()));
    EXPECT_TRUE(shortText.contains(squeeze(pdfTr("offer_detail_section_pricing"))));
    EXPECT_FALSE(shortText.contains(squeeze(pdfTr("order_accounting_section_tank_cost"))));
    EXPECT_FALSE(shortText.contains(squeeze(pdfTr("offer_detail_section_terms"))));

    for (int i = 1; i <= 140; ++i)
        input.display.termsRows.append({QStringLiteral("Term %1").arg(i), QStringLiteral("Value %1").arg(i)});
    const QStringList pages = pageTexts(OrderAccountingPdfDocument::build(input));
    ASSERT_GE(pages.size(), 3);
    int termsTitles = 0;
    for (int page = 0; page < pages.size(); ++page) {
        const QString text = squeeze(pages[page]);
        // The page number must be the last text on its page: of four pages, the second ends in
        // 2/4.
        EXPECT_TRUE(text.endsWith(QStringLiteral("%1/%2").arg(page + 1).arg(pages.size()))) << text.right(40).toStdString();
        if (text.contains(squeeze(pdfTr("offer_detail_section_terms")))) {
            ++termsTitles;
            // The title never ends a page on its own.
            EXPECT_TRUE(text.contains(QStringLiteral("Term1Value1")));
        }
    }
    // The section title is printed where the terms begin and isn't repeated on the pages they run
    // on to.
    EXPECT_EQ(termsTitles, 1);
    // Every row is printed once, none lost at a page break.
    const QString all = squeeze(pages.join(QString()));
    // The word Value closes the first number, so a search for Term1Value1 doesn't also match
    // Term11Value11. Digits of a page number following the last row do no harm to the count.
    for (int i = 1; i <= 140; ++i)
        EXPECT_EQ(all.count(QStringLiteral("Term%1Value%1").arg(i)), 1) << i;
}

// Compares the sections of a tank two high, a tank one high and a layout with no rows at all, to
// show which tables depend on the content and which don't.
TEST_F(OrderPdfTest, TheWorkshopTablesFollowTheTankAndTheSteelTableIsAlwaysPrinted)
{
    const QString tension = squeeze(pdfTr("order_workshop_pdf_section_tension"));
    const QString twoHigh = squeeze(pageTexts(workshop(approvedOrder())).join(QString()));
    EXPECT_TRUE(twoHigh.contains(tension));
    EXPECT_TRUE(twoHigh.contains(squeeze(pdfTr("order_workshop_pdf_section_seal"))));
    EXPECT_TRUE(twoHigh.contains(squeeze(pdfTr("order_workshop_pdf_section_accessories"))));
    EXPECT_TRUE(twoHigh.contains(QStringLiteral("3001")));
    EXPECT_TRUE(twoHigh.contains(QStringLiteral("AcmeSuLtd.")));
    EXPECT_TRUE(twoHigh.contains(squeeze(pdfTr("order_workshop_pdf_special_notes_hint"))));
    // The steel table's narrow thickness column keeps its head in one piece.
    EXPECT_TRUE(pageTexts(workshop(approvedOrder())).join(u'\n').contains(pdfTr("order_workshop_pdf_col_thickness")));

    // Lowers the height from 2 to 1 and leaves the rest alone, so the missing tension table can
    // only come from the height.
    Order oneHigh = approvedOrder();
    oneHigh.hFull = 1;
    EXPECT_FALSE(squeeze(pageTexts(workshop(oneHigh)).join(QString())).contains(tension));

    // A layout without steel rows still prints the steel table's bar and column headers.
    OrderWorkshopPdfInput input;
    input.languageCode = QStringLiteral("en");
    input.fonts = loadOrderPdfFonts();
    input.layout.steelSectionKey = QStringLiteral("order_workshop_pdf_section_galvanized");
    input.layout.workOrderNumberValue = QStringLiteral("3001");
    // A drawing is needed even for an empty layout, because build throws when the image is null.
    input.isometricDrawing = accountingInput().isometricDrawing;
    const QString empty = squeeze(pageTexts(OrderWorkshopPdfDocument::build(input)).join(QString()));
    EXPECT_TRUE(empty.contains(squeeze(pdfTr("order_workshop_pdf_steel_section_subtitle"))));
    EXPECT_TRUE(empty.contains(squeeze(pdfTr("order_workshop_pdf_col_thickness"))));
    // The tension and seal tables are left out when their rows are empty, unlike the steel table
    // checked above.
    EXPECT_FALSE(empty.contains(tension));
    EXPECT_FALSE(empty.contains(squeeze(pdfTr("order_workshop_pdf_section_seal"))));
}

// Fills the two columns with different numbers of rows, 45 steel and 70 accessories, so that each
// has to break at its own place.
TEST_F(OrderPdfTest, LongWorkshopColumnsRunOnToTheNextPageEachByItself)
{
    OrderWorkshopPdfInput input;
    input.languageCode = QStringLiteral("en");
    input.fonts = loadOrderPdfFonts();
    input.layout.steelSectionKey = QStringLiteral("order_workshop_pdf_section_galvanized");
    input.layout.workOrderNumberValue = QStringLiteral("3001");
    input.isometricDrawing = accountingInput().isometricDrawing;
    // The x closes the number: without it, a search for Steel4 would also match Steel40 to Steel45
    // and spoil the counts below.
    for (int i = 1; i <= 45; ++i)
        input.layout.steelRows.append({QStringLiteral("Steel%1x").arg(i), QStringLiteral("2.0"), QString::number(i), QStringLiteral("pcs")});
    for (int i = 1; i <= 70; ++i)
        input.layout.accessoryRows.append({QStringLiteral("Part%1x").arg(i), QString::number(i), QStringLiteral("pcs")});
    const QStringList pages = pageTexts(OrderWorkshopPdfDocument::build(input));
    ASSERT_GE(pages.size(), 2);
    // Both tables reach the second page, and no row is lost or printed twice at the break.
    EXPECT_TRUE(squeeze(pages[1]).contains(QStringLiteral("Steel45x")));
    EXPECT_TRUE(squeeze(pages[1]).contains(QStringLiteral("Part70x")));
    EXPECT_TRUE(squeeze(pages[0]).contains(QStringLiteral("Steel1x")));
    EXPECT_TRUE(squeeze(pages[0]).contains(QStringLiteral("Part1x")));
    // Joining the pages lets the counts find a row that is missing from both pages or repeated on
    // each side of the break.
    const QString all = squeeze(pages.join(QString()));
    for (int i = 1; i <= 45; ++i)
        EXPECT_EQ(all.count(QStringLiteral("Steel%1x").arg(i)), 1) << i;
    for (int i = 1; i <= 70; ++i)
        EXPECT_EQ(all.count(QStringLiteral("Part%1x").arg(i)), 1) << i;
    // The notes card follows the steel table on the page where it ended.
    EXPECT_TRUE(squeeze(pages.last()).contains(squeeze(pdfTr("order_workshop_pdf_special_notes_hint"))));
}

TEST_F(OrderPdfTest, TheWorkshopRevisionLabelIsUpperCasedTheLanguagesWay)
{
    setLanguage(QStringLiteral("tr"));
    Order revised = approvedOrder();
    revised.activeRevisionNumber = 2;
    const QString text = squeeze(pageTexts(workshop(revised)).join(QString()));
    EXPECT_TRUE(text.contains(QStringLiteral("REVİZYON2")));
    // The box names the revision once, on its own line, not again after the number.
    EXPECT_FALSE(text.contains(QStringLiteral("(Rev.2)"))) << text.toStdString();
    // Without a revision number the label is missing altogether, so the match above comes from the
    // revision and not from fixed text.
    EXPECT_FALSE(squeeze(pageTexts(workshop(approvedOrder())).join(QString())).contains(QStringLiteral("REVİZYON")));
}

// Renders one stainless and one galvanised order, otherwise alike, and looks for red on the first
// and blue on the second. Each header must also be free of the other colour.
TEST_F(OrderPdfTest, TheMaterialColourMarksTheHeaderAndTheSteelTable)
{
    const QColor red(QStringLiteral("#DC2626"));
    const QColor blue(QStringLiteral("#1E3A8A"));
    Order stainless = approvedOrder();
    stainless.isStainless = true;
    const QImage redPage = firstPage(workshop(stainless));
    const QImage bluePage = firstPage(workshop(approvedOrder()));
    ASSERT_FALSE(redPage.isNull());
    // The header band, and the page under it where the steel table is.
    const QRect header(0, 0, redPage.width(), 120);
    // Takes the left half of the page below the header, so header pixels can't satisfy the check
    // on the steel table.
    const QRect body(0, 120, redPage.width() / 2, redPage.height() - 120);
    EXPECT_GT(pixelsNear(redPage, header, red), 20);
    EXPECT_GT(pixelsNear(redPage, body, red), 20);
    // The blue is matched more closely, within 20: red 10 to 50, green 38 to 78 and blue 118 to
    // 158.
    EXPECT_EQ(pixelsNear(redPage, header, blue, 20), 0);
    EXPECT_GT(pixelsNear(bluePage, header, blue, 20), 20);
    EXPECT_GT(pixelsNear(bluePage, body, blue, 20), 20);
    EXPECT_EQ(pixelsNear(bluePage, header, red), 0);
}

// Tries no logo, the left one alone and the right one alone on both documents, so a logo printed
// on the wrong side fails as well as a missing one.
TEST_F(OrderPdfTest, LogosAppearOnlyWhereTheBrandingHasThem)
{
    const QColor green(QStringLiteral("#16a34a"));
    struct Case {
        bool left;
        bool right;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        // A new value in each round, so a logo from the case before isn't carried over.
        offers::OfferPdfBrandingData branding;
        if (c.left)
            branding.leftLogo = flatLogo(green);
        if (c.right)
            branding.rightLogo = flatLogo(green);
        setBranding(branding);
        for (const bool isAccounting : {true, false}) {
            const QImage page = firstPage(isAccounting ? accounting(QStringLiteral("TL")) : workshop(approvedOrder()));
            ASSERT_FALSE(page.isNull());
            // On a page 893 pixels wide the bands are 223 pixels each, from 0 and from 669, and
            // 120 pixels high. The middle of the header is not examined.
            const QRect leftBand(0, 0, page.width() / 4, 120);
            const QRect rightBand(page.width() * 3 / 4, 0, page.width() / 4, 120);
            // Comparing the outcome with the flag checks both ways: over 500 green pixels where a
            // logo is set, and no more than 500 where it isn't.
            EXPECT_EQ(pixelsNear(page, leftBand, green, 12) > 500, c.left) << c.left << c.right << isAccounting;
            EXPECT_EQ(pixelsNear(page, rightBand, green, 12) > 500, c.right) << c.left << c.right << isAccounting;
        }
    }
}

TEST_F(OrderPdfTest, BothDocumentsShowTheDrawingTheyAreGivenAndRefuseNone)
{
    // A drawing of one colour no other part of either page uses: the page shows it where the
    // drawing's panel is, scaled but not recoloured.
    const QColor magenta(QStringLiteral("#C026D3"));
    // The ratio of 4 to 3 is the same as that of the 1200 × 900 picture the services embed.
    QImage drawing(600, 450, QImage::Format_RGB32);
    drawing.fill(magenta);
    OrderAccountingPdfInput accountingWith = accountingInput();
    accountingWith.isometricDrawing = drawing;
    OrderWorkshopPdfInput workshopWith;
    workshopWith.languageCode = QStringLiteral("en");
    workshopWith.fonts = loadOrderPdfFonts();
    workshopWith.layout.steelSectionKey = QStringLiteral("order_workshop_pdf_section_galvanized");
    workshopWith.layout.workOrderNumberValue = QStringLiteral("3001");
    workshopWith.isometricDrawing = drawing;
    // Calls the builders directly, because the services paint their own drawing and take none from
    // the caller.
    for (const QByteArray &pdf : {OrderAccountingPdfDocument::build(accountingWith), OrderWorkshopPdfDocument::build(workshopWith)}) {
        const QImage page = firstPage(pdf);
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(pixelsNear(page, page.rect(), magenta, 12), 2000);
    }

    // The services paint the order's tank into both documents: an opaque picture of the drawing's
    // size is embedded in each.
    for (const QByteArray &pdf : {accounting(QStringLiteral("TL")), workshop(approvedOrder())}) {
        // Searches the raw PDF bytes: an image's width and height stand as readable text in its
        // dictionary even when the pixel data is compressed.
        EXPECT_TRUE(pdf.contains("/Width 1200") && pdf.contains("/Height 900")) << pdf.left(64).toStdString();
        const QImage page = firstPage(pdf);
        ASSERT_FALSE(page.isNull());
    }

    // A null image stands for an unreadable drawing. Both inputs built correctly above, so the
    // drawing is the only thing that can make them fail now.
    accountingWith.isometricDrawing = QImage();
    workshopWith.isometricDrawing = QImage();
    // The builders throw directly and not through a task, so failureOf doesn't fit. Only
    // StateError is caught; another exception escapes and fails the test, and no exception gives
    // an empty string that matches neither message.
    const auto failure = [](const std::function<void()> &build) {
        try {
            build();
        } catch (const core::StateError &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    EXPECT_EQ(failure([&] { OrderAccountingPdfDocument::build(accountingWith); }),
              QStringLiteral("Order accounting PDF drawing is not a readable image"));
    EXPECT_EQ(failure([&] { OrderWorkshopPdfDocument::build(workshopWith); }), QStringLiteral("Workshop PDF drawing is not a readable image"));
}

TEST_F(OrderPdfTest, AMissingFontFailsBothDocumentsAndWritesNothing)
{
    QTemporaryDir empty;
    // Replaces the asset folders with an empty one, so the first font looked up is missing. The
    // fixture's TearDown clears this again, and the temporary folder lives until the test ends.
    offers::PdfGenerationService::setAssetDirectoriesForTesting({empty.path()});
    EXPECT_EQ(failureOf(OrderAccountingPdfService::generatePdfBytes(QStringLiteral("TL"), std::nullopt, approvedOrder(), record())),
              QStringLiteral("Missing PDF asset: assets/fonts/Inter-Regular.ttf"));
    EXPECT_EQ(failureOf(OrderWorkshopPdfService::generatePdfBytes(approvedOrder())),
              QStringLiteral("Missing PDF asset: assets/fonts/Inter-Regular.ttf"));
    // The failure must come before anything reaches the PDF folder.
    EXPECT_TRUE(QDir(pdfDir()).entryList(QDir::Files).isEmpty());
}

// The fixture stores a user but signs nobody in, so both exports must return an empty result and
// leave the folder empty, although the order is approved.
TEST_F(OrderPdfTest, NobodySignedInGetsNoFile)
{
    // A crafted caller skipping the screens: the services check the rights themselves.
    EXPECT_FALSE(QCoro::waitFor(OrderAccountingPdfService::exportPdf(QStringLiteral("TL"), std::nullopt, approvedOrder(), record())));
    EXPECT_FALSE(QCoro::waitFor(OrderWorkshopPdfService::exportPdf(approvedOrder())));
    EXPECT_TRUE(QDir(pdfDir()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace orderpdf
