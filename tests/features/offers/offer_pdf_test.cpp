/*
 * Checks what an offer's PDF says, how it is saved and named, and how its figures are formatted.
 * Most tests change a few fields of plainOffer, generate the document, read the page's text back
 * and look for phrases with has, which ignores blanks. The last test reads the raw text instead,
 * because there the line breaks are what is checked. The naming and format tests need no fixture
 * and call the helpers directly. Settings changed in a fixture test last for that test, since the
 * fixture resets them.
 */
#include "offer_pdf_fixture.h"

#include "core/utils/caught.h"
#include "core/utils/locale_number_helper.h"
#include "core/utils/state_error.h"
#include "features/offers/domain/offer_pdf_file_name.h"
#include "features/offers/services/parts/pdf_formats.h"
#include "features/offers/services/parts/pdf_translate.h"
#include "features/offers/utils/offer_money.h"

#include <QBuffer>
#include <QImage>

#include "tests/support/test_support.h"

using namespace offerpdf;

namespace {

class OfferPdfTest : public OfferPdfFixture {};

// Blanks are removed on both sides, so a phrase is found even where the layout wrapped it.
// Neighbouring cells run together as well, which lets one needle check a whole table row. Case
// still counts: "ASSEMBLY INCLUDED" and "Assembly Included" are different texts.
bool has(const QString &text, const QString &needle)
{
    return squeeze(text).contains(squeeze(needle));
}

// Makes a one-colour picture as encoded bytes, the form in which the branding carries its logos.
QByteArray pngOf(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(OfferPdfTest, TotalsWithAndWithoutVat)
{
    Offer withVat = plainOffer();
    const QString vatText = pageText(generate(withVat, QStringLiteral("tr")));
    EXPECT_TRUE(has(vatText, QStringLiteral("Ara Toplam"))) << vatText.toStdString();
    EXPECT_TRUE(has(vatText, QStringLiteral("K.D.V. (%20)")));
    EXPECT_TRUE(has(vatText, QStringLiteral("600,00 ₺")));   // 3,600 − 3,000
    EXPECT_TRUE(has(vatText, QStringLiteral("3.600,00 ₺"))); // grand total with VAT
    EXPECT_TRUE(has(vatText, QStringLiteral("KDV dahil 3.600,00 ₺")));

    Offer vatFree = plainOffer();
    // The offer still stores 3600 as its price with VAT. The flag alone must remove the VAT lines
    // and make the price without VAT, 3,000.00, the grand total.
    vatFree.isVatFree = true;
    const QString freeText = pageText(generate(vatFree));
    EXPECT_FALSE(has(freeText, QStringLiteral("Subtotal"))) << freeText.toStdString();
    EXPECT_FALSE(has(freeText, QStringLiteral("VAT (20%)")));
    EXPECT_FALSE(has(freeText, QStringLiteral("including VAT")));
    EXPECT_FALSE(has(freeText, QStringLiteral("3,600.00")));
    EXPECT_TRUE(has(freeText, QStringLiteral("grand total of 3,000.00 ₺ in the form of")));
}

TEST_F(OfferPdfTest, TheDocumentKeepsTheVatRateItWasPreparedWith)
{
    // The setting and the stored figures agree here: 3300 − 3000 = 300, which is 10 % of 3000. The
    // 18 % row of the next test leaves the setting alone and so covers the rate taken from the
    // figures.
    core::AppSettings::instance().bindableKdvRate().setValue(10);
    Offer offer = plainOffer();
    offer.priceInclVat = 3300;
    const QString text = pageText(generate(offer));
    EXPECT_TRUE(has(text, QStringLiteral("VAT (10%)"))) << text.toStdString();
    EXPECT_TRUE(has(text, QStringLiteral("300.00 ₺")));
}

// Offers stored before prices were kept in cents print figures that add up all the same; the
// VAT line is what the grand total leaves of the subtotal, under the rate the figures imply.
TEST_F(OfferPdfTest, PrintedTotalsAddUpAndNameTheRateOfTheStoredFigures)
{
    // One stored offer and the texts its page must show; the name appears in the failure message.
    struct Row {
        const char *name;
        qint64 quantity;
        double exclVat;
        double inclVat;
        QStringList printed;
    };
    // 12,345.678901 a tank, built now: kept as 12,345.68 with 14,814.81 including VAT, each rounded
    // once from the exact price.
    const OfferMoney::Prices built = OfferMoney::pricesFor(12345.678901, 1, 20);
    // The VAT line is a difference, not a product. In the first row 14,814.81 − 12,345.68 =
    // 2,469.13, while 20 % of 12,345.68 would round to 2,469.14 and no longer add up. In the
    // third, 100 for three tanks gives 33.33 each, so the subtotal is 3 × 33.33 = 99.99 and VAT
    // takes the remaining 20.01 of 120.00. The last implies its rate: 180 of 1000 is 18 %.
    const Row rows[] = {
        {"the example, built", 1, built.priceExclVat, built.priceInclVat,
         {QStringLiteral("1pcs12,345.68 $12,345.68 $"), QStringLiteral("Subtotal12,345.68 $"),
          QStringLiteral("VAT (20%)2,469.13 $"), QStringLiteral("14,814.81 $")}},
        {"the example, stored unrounded", 1, 12345.678901, 12345.678901 * 1.2,
         {QStringLiteral("Subtotal12,345.68 $"), QStringLiteral("VAT (20%)2,469.13 $"), QStringLiteral("14,814.81 $")}},
        {"three tanks for 100", 3, 100, 120,
         {QStringLiteral("3pcs33.33 $99.99 $"), QStringLiteral("Subtotal99.99 $"), QStringLiteral("VAT (20%)20.01 $"),
          QStringLiteral("120.00 $")}},
        {"priced at 18 %", 1, 1000, 1180,
         {QStringLiteral("Subtotal1,000.00 $"), QStringLiteral("VAT (18%)180.00 $"), QStringLiteral("1,180.00 $")}},
    };
    for (const Row &row : rows) {
        // Adds the row's name to failures inside the loop, which otherwise would not tell the rows
        // apart.
        SCOPED_TRACE(row.name);
        Offer offer = plainOffer();
        offer.currency = QStringLiteral("USD");
        // The prices are already in the offer's currency, so the rate does not scale them: 1000
        // prints as 1,000.00 $, not as 40 times that.
        offer.exchangeRate = 40;
        offer.quantity = row.quantity;
        offer.priceExclVat = row.exclVat;
        offer.priceInclVat = row.inclVat;
        const QString text = pageText(generate(offer));
        for (const QString &figure : row.printed)
            EXPECT_TRUE(has(text, figure)) << figure.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(OfferPdfTest, CurrencyNotesOnlyForForeignCurrencies)
{
    // The dollar offer below carries no rate of its own, so its note falls back to this setting
    // and prints 41.50.
    core::AppSettings::instance().bindableUsdRate().setValue(41.5);
    Offer lira = plainOffer();
    lira.exchangeRate = 40; // a stored rate makes no note for lira
    const QString liraText = pageText(generate(lira));
    EXPECT_FALSE(has(liraText, QStringLiteral("selling rate"))) << liraText.toStdString();
    EXPECT_FALSE(has(liraText, QStringLiteral("Central Bank")));

    Offer dollars = plainOffer();
    dollars.currency = QStringLiteral("USD");
    const QString usdText = pageText(generate(dollars));
    EXPECT_TRUE(has(usdText, QStringLiteral("the USD selling rate: 41.50 TL."))) << usdText.toStdString();
    EXPECT_TRUE(has(usdText, QStringLiteral("Central Bank")));
    EXPECT_TRUE(has(usdText, QStringLiteral("1,000.00 $")));

    Offer euros = plainOffer();
    euros.currency = QStringLiteral("EUR");
    // A rate stored with the offer is the one printed, with a decimal comma because the document
    // is German.
    euros.exchangeRate = 52.25;
    const QString eurText = pageText(generate(euros, QStringLiteral("de")));
    EXPECT_TRUE(has(eurText, QStringLiteral("EUR-Verkaufskurs am Angebotsdatum: 52,25 TL."))) << eurText.toStdString();
    EXPECT_TRUE(has(eurText, QStringLiteral("1.000,00 €")));
}

TEST_F(OfferPdfTest, ProductRowsAndTheCustomersOperationalCost)
{
    Offer offer = plainOffer();
    const QString text = pageText(generate(offer));
    // Quantity 3 of 3,000: unit price 1,000, amount 3,000.
    EXPECT_TRUE(has(text, QStringLiteral("3pcs1,000.00 ₺3,000.00 ₺"))) << text.toStdString();
    EXPECT_TRUE(has(text, QStringLiteral("Galvanized Modular Panel Water Tank")));
    EXPECT_TRUE(has(text, QStringLiteral("Volume: 13.99 m³ | Galvanized Steel Sheet | EPDM Seal | Bolted Modular Construction | Assembly Included")));
    EXPECT_FALSE(has(text, QStringLiteral("Revision Operational Cost")));

    // When the customer bears the cost it becomes a product row of its own. 1200 including 20 %
    // VAT is 1,000 without it, so the subtotal is 3,000 + 1,000 = 4,000 and the grand total 3,600
    // + 1,200 = 4,800.
    Offer revision = plainOffer();
    revision.isRevision = true;
    revision.revisionNumber = 2;
    revision.revisionOperationalCostInclVat = 1200;
    revision.revisionOperationalCostBearer = QStringLiteral("customer");
    const QString customerText = pageText(generate(revision));
    EXPECT_TRUE(has(customerText, QStringLiteral("Revision Operational Cost"))) << customerText.toStdString();
    EXPECT_TRUE(has(customerText, QStringLiteral("1pcs1,000.00 ₺1,000.00 ₺")));
    EXPECT_TRUE(has(customerText, QStringLiteral("Subtotal4,000.00 ₺")));
    EXPECT_TRUE(has(customerText, QStringLiteral("4,800.00 ₺")));

    // The cost of 1200 stays on the offer; only its bearer changes. A cost the company bears must
    // show neither as a row nor in the totals.
    revision.revisionOperationalCostBearer = QStringLiteral("company");
    const QString companyText = pageText(generate(revision));
    EXPECT_FALSE(has(companyText, QStringLiteral("Revision Operational Cost"))) << companyText.toStdString();
    EXPECT_TRUE(has(companyText, QStringLiteral("Subtotal3,000.00 ₺")));
}

TEST_F(OfferPdfTest, RevisedLabelLayersAndExclusionBadges)
{
    Offer plain = plainOffer();
    const QString plainText = pageText(generate(plain));
    // The search is case-sensitive, so this looks for the capital label beside the offer number
    // and not for other wordings.
    EXPECT_FALSE(has(plainText, QStringLiteral("REVISION"))) << plainText.toStdString();
    EXPECT_TRUE(has(plainText, QStringLiteral("SHIPPING INCLUDED")));
    EXPECT_TRUE(has(plainText, QStringLiteral("ASSEMBLY INCLUDED")));
    EXPECT_TRUE(has(plainText, QStringLiteral("PLASTIC BASE INCLUDED")));
    EXPECT_TRUE(has(plainText, QStringLiteral("Shipping cost belongs to the Seller")));
    // The name comes from the user list, where the fixture stored creator-1 as "Ayşe Yılmaz"; the
    // document prints it in capitals.
    EXPECT_TRUE(has(plainText, QStringLiteral("PREPARED BY AYŞE YILMAZ")));

    Offer revision = plainOffer();
    revision.isRevision = true;
    revision.revisionNumber = 3;
    // Three full layers make the page list Tier 1 to Tier 3, which the order check below needs.
    revision.hFull = 3;
    revision.isShippingExcluded = true;
    revision.isAssemblyExcluded = true;
    const QString text = pageText(generate(revision));
    EXPECT_TRUE(has(text, QStringLiteral("OFFER NO. #18CC251F400 REVISION 3"))) << text.toStdString();
    // Roof, then the layers from the top down, then the floor.
    const QString squeezed = squeeze(text);
    const qsizetype roof = squeezed.indexOf(QStringLiteral("Roof"));
    const qsizetype tier3 = squeezed.indexOf(QStringLiteral("Tier3"));
    const qsizetype tier2 = squeezed.indexOf(QStringLiteral("Tier2"));
    const qsizetype tier1 = squeezed.indexOf(QStringLiteral("Tier1"));
    // Searched from Tier 1 onwards, so an earlier "Base" on the page cannot be taken for the
    // floor.
    const qsizetype base = squeezed.indexOf(QStringLiteral("Base"), tier1);
    // A missing entry has index −1 and breaks the chain, so this checks presence as well as order.
    EXPECT_TRUE(roof >= 0 && roof < tier3 && tier3 < tier2 && tier2 < tier1 && tier1 < base) << text.toStdString();
    EXPECT_TRUE(has(text, QStringLiteral("SHIPPING EXCLUDED")));
    EXPECT_TRUE(has(text, QStringLiteral("ASSEMBLY EXCLUDED")));
    // Mixed case is the wording of the product description, not of the badge. Excluding assembly
    // has to change both places.
    EXPECT_FALSE(has(text, QStringLiteral("Assembly Included")));
    EXPECT_TRUE(has(text, QStringLiteral("The product subject to the contract is ex-works.")));
    // Three layers need a ladder and 0.8 m around the tank.
    EXPECT_TRUE(has(text, QStringLiteral("Climbing Ladder")));
}

TEST_F(OfferPdfTest, BrandingWithAndWithoutLogosAndDetails)
{
    const QString defaultTitle = QStringLiteral("QUOTATION / SALES AGREEMENT");
    // With no branding loader set, the built-in title stands at the head of the page.
    EXPECT_TRUE(has(pageText(generate(plainOffer())), defaultTitle));

    OfferPdfBrandingData cityOnly;
    // A city alone changes the jurisdiction clause but does not replace the default title; a
    // company name or a usable logo does, as the cases below show.
    cityOnly.jurisdictionCity = QStringLiteral("Ankara");
    setBranding(cityOnly);
    const QString cityText = pageText(generate(plainOffer()));
    EXPECT_TRUE(has(cityText, defaultTitle)) << cityText.toStdString();
    EXPECT_TRUE(has(cityText, QStringLiteral("Ankara Courts and Execution Offices")));

    OfferPdfBrandingData full;
    full.companyName = QStringLiteral("Delta Tank A.Ş.");
    full.address = QStringLiteral("Sanayi Cad. 5\nKonak");
    full.phone = QStringLiteral("+90 232 000 00 00");
    full.contactLine = QStringLiteral("info@delta.test");
    full.taxOfficeInfo = QStringLiteral("Konak V.D. 1234567890");
    full.leftLogo = pngOf({480, 216}, Qt::darkBlue);
    full.rightLogo = QByteArray("not an image"); // left out, never fails the document
    setBranding(full);
    const QString fullText = pageText(generate(plainOffer()));
    EXPECT_FALSE(has(fullText, defaultTitle)) << fullText.toStdString();
    // The address is stored with a line break and looked up with a blank; has drops both, so the
    // check does not depend on how the lines are set.
    for (const QString &line : {full.companyName, QStringLiteral("Sanayi Cad. 5 Konak"), full.phone, full.contactLine,
                                full.taxOfficeInfo})
        EXPECT_TRUE(has(fullText, line)) << line.toStdString();
    // The seller signs under the company's name; an empty city leaves " Courts" at the start.
    EXPECT_TRUE(has(fullText, QStringLiteral("SELLER Delta Tank A.Ş.")));
    EXPECT_TRUE(squeeze(fullText).contains(QStringLiteral("JURISDICTIONCourtsandExecution")));

    OfferPdfBrandingData logoOnly;
    // One logo that can be decoded is enough to replace the title, even without a company name.
    logoOnly.rightLogo = pngOf({200, 100}, Qt::darkRed);
    setBranding(logoOnly);
    const QString logoText = pageText(generate(plainOffer()));
    EXPECT_FALSE(has(logoText, defaultTitle)) << logoText.toStdString();
}

TEST_F(OfferPdfTest, AllThreeLanguagesAndAnUnknownOne)
{
    // The titles hold letters outside ASCII and are UTF-8, hence fromUtf8 in the loop; the
    // language codes are plain ASCII. The German rate has a blank before the percent sign and the
    // Turkish one has the sign in front.
    const struct {
        const char *language;
        const char *title;
        const char *vat;
        const char *tier;
    } rows[] = {
        {"tr", "FİYAT TEKLİFİ / SATIŞ SÖZLEŞMESİ", "K.D.V. (%20)", "1. Kat"},
        {"en", "QUOTATION / SALES AGREEMENT", "VAT (20%)", "Tier 1"},
        {"de", "ANGEBOT / KAUFVERTRAG", "MwSt. (20 %)", "1. Ebene"},
    };
    for (const auto &row : rows) {
        const QString text = pageText(generate(plainOffer(), QString::fromLatin1(row.language)));
        EXPECT_TRUE(has(text, QString::fromUtf8(row.title))) << row.language << text.toStdString();
        EXPECT_TRUE(has(text, QString::fromUtf8(row.vat))) << row.language;
        EXPECT_TRUE(has(text, QString::fromUtf8(row.tier))) << row.language;
    }
    // No table for the language: no texts, only the figures and the English VAT label.
    const QString unknown = pageText(generate(plainOffer(), QStringLiteral("fr")));
    EXPECT_TRUE(has(unknown, QStringLiteral("VAT (20%)"))) << unknown.toStdString();
    EXPECT_FALSE(has(unknown, QStringLiteral("QUOTATION")));
    // pdfTranslate answers an unknown language or key with an empty string and does not fall back
    // to English. localTranslate, checked further down, does fall back for the VAT label.
    EXPECT_EQ(pdfTranslate(QStringLiteral("pdf_title"), QStringLiteral("fr")), QString());
    EXPECT_EQ(pdfTranslate(QStringLiteral("no_such_key"), QStringLiteral("en")), QString());
}

TEST_F(OfferPdfTest, AMissingFontFailsAndWritesNothing)
{
    // Nothing creates this directory, so the search for the fonts finds no file in it.
    PdfGenerationService::setAssetDirectoriesForTesting({dir_.filePath(QStringLiteral("empty-assets"))});
    const core::Caught<QString> outcome =
        QCoro::waitFor(core::caught(PdfGenerationService::generateAndSavePdf(plainOffer())));
    // The caught helper hands the exception back as a value, so the test can check its type before
    // it rethrows it to read the message.
    ASSERT_TRUE(testsupport::is<core::StateError>(outcome.error));
    QString message;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const core::StateError &error) {
        message = QString::fromUtf8(error.what());
    }
    EXPECT_EQ(message, QStringLiteral("Required asset not found: assets/fonts/Inter-Regular.ttf"));
    // A failed run must leave no partly written file. The listing is also empty if the folder was
    // never made.
    EXPECT_TRUE(QDir(dir_.filePath(QStringLiteral("pdf"))).entryList(QDir::Files).isEmpty());
}

TEST_F(OfferPdfTest, LongSpecialNotesAreCutOnTheOnePage)
{
    Offer offer = plainOffer();
    // The sentence has 38 characters, so 200 of them make 7,600, far more than the block holds.
    // The marker at the end would be printed only if nothing were cut.
    offer.specialNotes = QStringLiteral("Deliver to the rear gate before noon. ").repeated(200) + QStringLiteral("LAST-WORD");
    QPdfDocument document;
    // load also requires a single page, so this fails if the long note pushes content onto a
    // second one.
    ASSERT_TRUE(load(document, generate(offer)));
    const QString text = document.getAllText(0).text();
    EXPECT_TRUE(has(text, QStringLiteral("Special Note: Deliver to the rear gate"))) << text.toStdString();
    EXPECT_FALSE(has(text, QStringLiteral("LAST-WORD")));
    // The ellipsis marks the cut. It is a single character, so the raw text can be searched
    // without squeezing.
    EXPECT_TRUE(text.contains(QStringLiteral("…")));
    // The signatures still stand at the foot of the page, below every note line.
    const QString squeezed = squeeze(text);
    // If the signature text were missing its index would be −1 and the comparison would fail too.
    EXPECT_GT(squeezed.indexOf(QStringLiteral("STAMP/SIGNATURE")), squeezed.lastIndexOf(QStringLiteral("rear")));

    offer.specialNotes = QStringLiteral("  Roof hatch on side B  ");
    EXPECT_TRUE(has(pageText(generate(offer)), QStringLiteral("Special Note: Roof hatch on side B")));
}

TEST_F(OfferPdfTest, SavingWritesOneFileUnderTheOffersName)
{
    // The file name follows the application's locale, as no language is passed when saving.
    // Turkish gives the decimal comma in "13,99".
    core::AppSettings::instance().bindableLocale().setValue(QStringLiteral("tr"));
    Offer offer = plainOffer();
    // Two writes of the same offer overlap; each finishes whole and one file remains.
    auto first = PdfGenerationService::generateAndSavePdf(offer);
    // Started before the first task is awaited; awaiting the first one here would run the two
    // saves one after the other and test no overlap.
    auto second = PdfGenerationService::generateAndSavePdf(offer);
    const QString firstPath = QCoro::waitFor(std::move(first));
    const QString secondPath = QCoro::waitFor(std::move(second));
    EXPECT_EQ(firstPath, secondPath);
    EXPECT_TRUE(firstPath.endsWith(QStringLiteral("/Acme Su Ltd. 13,99 G 18CC251F400.pdf"))) << firstPath.toStdString();
    // The whole folder is compared, so a second copy or a leftover temporary file fails the test.
    EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("pdf"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Acme Su Ltd. 13,99 G 18CC251F400.pdf")});
    QFile file(firstPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reading the saved file back shows that it is a complete one-page PDF and not just a file
    // with the right name.
    EXPECT_FALSE(pageText(file.readAll()).isEmpty());
}

TEST(OfferPdfFileName, FollowsTheNamingRule)
{
    // Builds a file name from the fields the rule reads. The parts come in the order title,
    // volume, K for stainless or G otherwise, R if official, then the number without its "#". The
    // language decides the decimal sign: 12.5 is "12,5" in Turkish and 1.25 stays "1.25" in
    // English.
    const auto named = [](QString title, double volume, bool stainless, bool official, QString number,
                          QString language) {
        Offer offer;
        offer.customerTitle = std::move(title);
        offer.volume = volume;
        offer.isStainless = stainless;
        offer.isOfficial = official;
        offer.offerNumber = std::move(number);
        offer.material = stainless ? QStringLiteral("Paslanmaz Sac (AISI 304)") : QStringLiteral("Galvaniz Sac");
        return buildOfferSharePdfFileName(offer, language);
    };
    // The slash would split the name into a directory and a file, so it becomes a blank.
    EXPECT_EQ(named(QStringLiteral("Acme/Co"), 12.5, true, true, QStringLiteral("#1A2B"), QStringLiteral("tr")),
              QStringLiteral("Acme Co 12,5 K R 1A2B.pdf"));
    // A title of blanks drops out together with its separator, so the name starts with the volume.
    // A whole volume prints without decimals: 8, not 8.00.
    EXPECT_EQ(named(QStringLiteral("   "), 8, false, false, QStringLiteral("#7F"), QStringLiteral("en")),
              QStringLiteral("8 G 7F.pdf"));
    // Characters that file systems reserve turn into blanks, and a run of them into one: the
    // question mark and quote between C and D leave a single blank.
    EXPECT_EQ(named(QStringLiteral("A:B*C?\"D<E>F|G\\H"), 1.25, false, false, QStringLiteral("N1"), QStringLiteral("en")),
              QStringLiteral("A B C D E F G H 1.25 G N1.pdf"));
    // Control characters never reach the file system; they fold into single blanks.
    EXPECT_EQ(named(QStringLiteral("Acme\tSu\nLtd\x01\x7f"), 2, false, false, QStringLiteral("X"), QStringLiteral("en")),
              QStringLiteral("Acme Su Ltd 2 G X.pdf"));
    // A very long title is cut to 255 bytes in UTF-8, keeping ".pdf" and whole characters.
    const QString longName =
        named(QStringLiteral("Şirket ").repeated(60), 10, false, false, QStringLiteral("Z9"), QStringLiteral("tr"));
    // The limit is in bytes, not characters. "Şirket " has 7 characters but 8 bytes, so 60 of them
    // take 480 bytes and have to be cut.
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".pdf")));
    // The cut may fall right after a word; the blank left there must go before ".pdf" is added.
    EXPECT_FALSE(longName.chopped(4).endsWith(QLatin1Char(' ')));
    EXPECT_TRUE(longName.startsWith(QStringLiteral("Şirket Şirket")));
}

TEST(OfferPdfFormats, AreaRoundingPricesDatesAndVatLabels)
{
    // Rounds to the nearest tenth of a metre and not always up: 2.16 gives 2.2, but 2.104 goes
    // down to 2.1.
    EXPECT_DOUBLE_EQ(PdfFormats::roundToNearestTenCm(2.16), 2.2);
    EXPECT_DOUBLE_EQ(PdfFormats::roundToNearestTenCm(2.10), 2.1);
    EXPECT_DOUBLE_EQ(PdfFormats::roundToNearestTenCm(2.104), 2.1);
    EXPECT_DOUBLE_EQ(PdfFormats::roundToNearestTenCm(3.16), 3.2);
    EXPECT_EQ(PdfFormats::formatPrice(QStringLiteral("TL"), QStringLiteral("tr"), 1234.5), QStringLiteral("1.234,50 ₺"));
    EXPECT_EQ(PdfFormats::formatPrice(QStringLiteral("USD"), QStringLiteral("en"), 1000), QStringLiteral("1,000.00 $"));
    EXPECT_EQ(PdfFormats::formatPrice(QStringLiteral("EUR"), QStringLiteral("de"), 5), QStringLiteral("5,00 €"));
    // A currency code other than USD or EUR is printed with the lira sign, as GBP shows here.
    EXPECT_EQ(PdfFormats::formatPrice(QStringLiteral("GBP"), QStringLiteral("en"), 5), QStringLiteral("5.00 ₺"));
    // The firm's day: 20:59 UTC is the last minute of 5 March there, 21:00 UTC the first of the 6th.
    EXPECT_EQ(PdfFormats::formatOfferDate(QDateTime(QDate(2024, 3, 5), QTime(20, 59), Qt::UTC)), QStringLiteral("05.03.2024"));
    // The day changes at 21:00 UTC because the date is taken three hours ahead of UTC, whatever
    // zone the stored time has. Formatting the UTC date directly would print the 5th.
    EXPECT_EQ(PdfFormats::formatOfferDate(QDateTime(QDate(2024, 3, 5), QTime(21, 0), Qt::UTC)), QStringLiteral("06.03.2024"));
    EXPECT_EQ(localTranslate(QStringLiteral("vat"), QStringLiteral("tr"), 20), QStringLiteral("K.D.V. (%20)"));
    EXPECT_EQ(localTranslate(QStringLiteral("vat"), QStringLiteral("de"), 20), QStringLiteral("MwSt. (20 %)"));
    // An unknown language gets the English label, which is why the French document above still
    // shows "VAT (20%)".
    EXPECT_EQ(localTranslate(QStringLiteral("vat"), QStringLiteral("xx"), 20), QStringLiteral("VAT (20%)"));
    // The rate is passed with this key too, but a text without a place for it comes back
    // unchanged.
    EXPECT_EQ(localTranslate(QStringLiteral("share_tooltip"), QStringLiteral("en"), 20), QStringLiteral("Share"));
}

TEST_F(OfferPdfTest, AssemblyAreaClearanceFollowsTheTanksHeight)
{
    // 2 full layers: 0.5 m around; 3 layers (two full and a half): 0.8 m around.
    core::AppSettings &settings = core::AppSettings::instance();
    // Both offers share the same length and differ in height only, so a difference between the two
    // areas can come only from the clearance.
    Offer two = plainOffer();
    two.hFull = 2;
    two.hHalf = 0;
    const PdfFormattedFields low = PdfFormats::formatPdfFields(QStringLiteral("en"), two, two.toTankParameters(), 20);
    Offer three = two;
    // The half layer counts as a layer of its own: two full and one half make three, which moves
    // the tank to the wider clearance.
    three.hHalf = 1;
    const PdfFormattedFields high = PdfFormats::formatPdfFields(QStringLiteral("en"), three, three.toTankParameters(), 20);
    const double length = two.lengthM();
    // The clearance applies at both ends, so 0.5 m adds 1.0 to the length and 0.8 m below adds
    // 1.6. The sum is rounded to 10 cm before it is formatted.
    EXPECT_EQ(low.areaLength, core::LocaleNumberHelper::format(QStringLiteral("en"),
                                                               PdfFormats::roundToNearestTenCm(length + 1.0), 2));
    EXPECT_EQ(high.areaLength, core::LocaleNumberHelper::format(QStringLiteral("en"),
                                                                PdfFormats::roundToNearestTenCm(length + 1.6), 2));
    Q_UNUSED(settings);
}

} // namespace

// Narrow columns never split a word or a figure: the product table's heads and the dimension
// table's heads wrap between words only, and amounts up to 999,999,999.99 a tank (and five of
// them) keep one line with their currency, in all three languages. The page's text is read as the
// PDF places it, so a split shows as a line break inside the word or figure.
TEST_F(OfferPdfTest, NarrowColumnsSplitNeitherWordsNorFigures)
{
    // Wide figures for the narrow price columns. The unit price and the amount are both printed:
    // 19,075,305.10 × 5 = 95,376,525.50 and 12,345,678.90 × 3 = 37,037,036.70.
    const struct {
        double unitPrice;
        qint64 quantity;
    } amounts[] = {{999'999'999.99, 1}, {19'075'305.10, 5}, {12'345'678.90, 3}};
    // Translation keys of the heads to check, looked up in the document's language; a new narrow
    // column should add its key here.
    const char *headKeys[] = {"pdf_table_product", "pdf_qty",      "pdf_unit",   "pdf_price",
                              "pdf_table_amount",  "pdf_tank_dimensions", "pdf_min_assembly_area_dims"};
    for (const char *language : {"tr", "en", "de"}) {
        const QString lang = QString::fromLatin1(language);
        for (const auto &amount : amounts) {
            Offer offer = plainOffer();
            offer.quantity = amount.quantity;
            // An offer stores the price of the whole quantity, so the unit price is multiplied
            // before it is stored, and the document divides it again.
            offer.priceExclVat = amount.unitPrice * double(amount.quantity);
            offer.priceInclVat = offer.priceExclVat * 1.2;
            // Kept as extracted, without squeeze or has: they remove the line breaks by which a
            // split word or figure shows.
            const QString text = pageText(generate(offer, lang));
            // Stops here if the page could not be read, as the searches below would only repeat
            // that failure.
            ASSERT_FALSE(text.isEmpty()) << language;
            for (const double figure : {amount.unitPrice, offer.priceExclVat}) {
                const QString printed = PdfFormats::formatPrice(offer.currency, lang, figure);
                // The formatted price is the number, a blank and the currency sign. The first part
                // is the number alone, which must be found unbroken.
                const QString number = printed.section(QLatin1Char(' '), 0, 0);
                EXPECT_TRUE(text.contains(number)) << language << " " << printed.toStdString() << "\n" << text.toStdString();
                // The currency follows on the same line.
                const qsizetype at = text.indexOf(number);
                // Takes as many characters from the number onwards as the full price has. A line
                // break among them means that the currency sign went to the next line.
                EXPECT_FALSE(text.mid(at, printed.size()).contains(QLatin1Char('\n'))) << language << " " << printed.toStdString();
            }
            for (const char *key : headKeys) {
                // Heads may wrap between words, so the words are looked up one by one; a break
                // inside a word makes its search fail.
                for (const QString &word : pdfTranslate(QString::fromLatin1(key), lang).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    EXPECT_TRUE(text.contains(word)) << language << " " << key << " " << word.toStdString();
            }
        }
    }
}
