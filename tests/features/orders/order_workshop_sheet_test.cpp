/*
 * Checks how a tank order becomes the workshop's paperwork: the order's dimensions feed the BOM
 * engine, the engine's items are filtered, and the result goes to the screen's material list and
 * to the PDF layout. Expected labels come from the same translation table the builders use,
 * because rows and items are matched by translated text. The current language and the app settings
 * are shared by the whole process, so the base fixture sets them up before each test and puts them
 * back afterwards. The load fixture adds preferences and repositories of its own, so that the full
 * service, including the lookup of the order's creator, can run from start to finish.
 */
#include "core/firebase/firebase_bootstrap.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/locale_number_helper.h"
#include "features/auth/repositories/account_repositories.h"
#include "features/auth/repositories/user_repository.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/orders/documents/order_workshop_sheet_service.h"
#include "features/orders/detail/order_detail_display.h"
#include "features/orders/documents/order_tank_dimensions.h"
#include "features/orders/documents/order_work_order_material_list.h"
#include "features/orders/documents/order_workshop_pdf_layout.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/orders/order_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orderstest {
namespace {

using namespace orderfixtures;
using accounts::succeed;
using accounts::valueOf;
using calculator::BomCalculatorService;
using calculator::BomItem;

// Follows the current language, so use it for item names and material list labels, which are
// written in that language whatever language code a builder receives.
QString name(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

// Unlike name(), this ignores the current language; use it for texts a builder writes in the
// language passed to it, such as units and document labels.
QString tr(const char *key, const char *languageCode = "en")
{
    return LabelTranslation::translate(QString::fromLatin1(key), QString::fromLatin1(languageCode));
}

// A line named the way the engine names it: the key's text in the current language.
BomItem item(const char *key, double quantity, double thicknessMm = 0, double weightKg = 0)
{
    // The helper takes quantity before thickness, but BomItem stores thickness first. item(key, 8,
    // 1.5, 100) is 8 pieces of 1.5 mm weighing 100 kg.
    return BomItem{name(key), thicknessMm, quantity, weightKg, 0, 0};
}

// Height is given as full layers plus half layers: (2, 1) is two full modules with a half one on
// top. Everything else, the creator and contact phone included, comes from plainOrder().
Order tankOrder(qint64 hFull, qint64 hHalf, bool stainless = false)
{
    Order order = plainOrder();
    order.hFull = hFull;
    order.hHalf = hHalf;
    order.isStainless = stainless;
    return order;
}

// Reads the settings when called, so call it after SetUp has reset them. The order's own thickness
// snapshot goes in too, which lets the load test compare its rows with what the service produces.
BomCalculatorService engineFor(const Order &order)
{
    const auto &settings = core::AppSettings::instance();
    return BomCalculatorService(OrderTankDimensions::toTankParameters(order), settings.thicknessRules(),
                                settings.priceParams(), order.thicknessSnapshot);
}

// Keeps the row order, so an index found in the labels is also valid in the rows they came from.
QStringList labelsOf(const QList<OrderWorkOrderMaterialRow> &rows)
{
    QStringList labels;
    for (const OrderWorkOrderMaterialRow &row : rows)
        labels << row.label;
    return labels;
}

// Runs each test in English with freshly reset settings. A derived fixture that overrides SetUp or
// TearDown has to call these versions as well, or the language and settings leak into other tests.
class OrderWorkshopSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::AppSettings::resetInstanceForTesting();
        // Must be read before the switch to English below, otherwise TearDown would restore "en"
        // instead of the language that was active.
        previousLanguage_ = LabelTranslation::currentLanguage();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        LabelTranslation::setCurrentLanguage(previousLanguage_);
        core::AppSettings::resetInstanceForTesting();
    }

private:
    QString previousLanguage_;
};

// Tries heights of 1, 1.5 and 2 modules. The first must have no tension parts in either the list
// or the document, the other two must have them in both.
TEST_F(OrderWorkshopSheetTest, TensionPartsAppearOnlyAboveOneModuleOfHeight)
{
    for (const auto &[hFull, hHalf] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{2, 0}}) {
        const Order order = tankOrder(hFull, hHalf);
        const BomCalculatorService engine = engineFor(order);
        // 46 takes the place that the load test fills with the settings' USD rate. The checks here
        // are on labels, counts and thicknesses, not on prices.
        const QList<BomItem> items = OrderWorkshopBomFormatter::visibleItems(engine.getBomItems(46));
        const QStringList labels = labelsOf(OrderWorkOrderMaterialListBuilder::build(items, QStringLiteral("en"), engine));
        const OrderWorkshopPdfSheetLayout layout = OrderWorkshopPdfLayoutBuilder::build(items, QStringLiteral("en"), order, {});
        // Names the height in failure messages: one half layer gives 1 * 5, so (1, 1) reads "H
        // 1.5".
        const QString at = QStringLiteral("H %1.%2").arg(hFull).arg(hHalf * 5);
        // The face label has its length filled in, so the expected text is built the same way:
        // metres times 1000, rounded to whole millimetres and written without decimals. Rounding
        // matters because a product such as 2.01 * 1000 can land just below the whole number.
        const QString faceA = tr("order_work_order_tension_sheet_face_a_line")
                                  .replace(QStringLiteral("{length}"),
                                           LocaleNumberHelper::format(QStringLiteral("en"),
                                                                      std::round(engine.tensionSheetFaceALengthM() * 1000), 0));
        // A single full module is the case without tension parts. The loop moves on here because
        // the checks below need a plate row.
        if (hFull == 1 && hHalf == 0) {
            EXPECT_FALSE(labels.contains(name("bom_item_gergi_plakasi"))) << at.toStdString();
            EXPECT_FALSE(labels.contains(faceA)) << at.toStdString();
            EXPECT_TRUE(layout.tensionRows.isEmpty()) << at.toStdString();
            continue;
        }
        // The plate row counts perimeter and intermediate plates; each face with sheets has a row.
        const int plate = labels.indexOf(name("bom_item_gergi_plakasi"));
        // Fatal on purpose: indexOf gives -1 when the row is missing, and rows.at(-1) is out of
        // range.
        ASSERT_GE(plate, 0) << at.toStdString();
        // Built from the same items, language and engine as the labels above, so the plate index
        // found there applies to these rows.
        const QList<OrderWorkOrderMaterialRow> rows = OrderWorkOrderMaterialListBuilder::build(items, QStringLiteral("en"), engine);
        EXPECT_EQ(rows.at(plate).quantity, QString::number(engine.workshopTensionPlateCount()));
        EXPECT_EQ(rows.at(plate).thickness, QString());
        // Each comparison adds 0 or 1. With sheets on face A only, faces is 1 and the document
        // must have two tension rows: the plates and face A.
        const int faces = (engine.workshopTensionSheetFaceACount() > 0) + (engine.workshopTensionSheetFaceBCount() > 0);
        ASSERT_EQ(layout.tensionRows.size(), 1 + faces) << at.toStdString();
        // The list was compared with the engine's single workshop count; the document is compared
        // with the sum of the two separate plate counts, so the two outputs cannot drift apart
        // unnoticed.
        EXPECT_EQ(layout.tensionRows.at(0).quantity,
                  QString::number(engine.tensionPlateCount() + engine.araGergiPlateCount()));
        // Position 1 belongs to face A only if that face has sheets, so its label and count are
        // checked under this condition.
        if (engine.workshopTensionSheetFaceACount() > 0) {
            EXPECT_EQ(layout.tensionRows.at(1).label, faceA);
            EXPECT_EQ(rows.at(plate + 1).label, faceA) << "the face rows follow the plate row";
            EXPECT_EQ(rows.at(plate + 1).quantity, QString::number(engine.workshopTensionSheetFaceACount()));
        }
    }
}

// Pins the catalogue of keys first, then builds the rows of a real tank and checks that they
// follow that order and stop before the cost lines.
TEST_F(OrderWorkshopSheetTest, TheMaterialListFollowsTheCatalogueAndLeavesTheCostLinesOut)
{
    const QStringList &keys = OrderWorkOrderMaterialListBuilder::orderedTranslationKeys();
    ASSERT_EQ(keys.size(), 35);
    // The ten module keys lead, a full and a half one for each layer in turn. The half module of
    // layer n is at 2 * (n - 1) + 1, so layer 5 is at 9 and the base sheet follows at 10.
    EXPECT_EQ(keys.mid(0, 3), (QStringList{QStringLiteral("bom_item_tam_modul_1_kat"), QStringLiteral("bom_item_yarim_modul_1_kat"),
                                           QStringLiteral("bom_item_tam_modul_2_kat")}));
    EXPECT_EQ(keys.at(9), QStringLiteral("bom_item_yarim_modul_5_kat"));
    EXPECT_EQ(keys.at(10), QStringLiteral("bom_item_taban_saci"));
    EXPECT_EQ(keys.last(), QStringLiteral("bom_item_montaj_primi"));

    // A real three-layer tank with a half layer: every listed row is in catalogue order.
    const Order order = tankOrder(2, 1);
    const BomCalculatorService engine = engineFor(order);
    const QList<BomItem> items = OrderWorkshopBomFormatter::visibleItems(engine.getBomItems(46));
    const QList<OrderWorkOrderMaterialRow> rows = OrderWorkOrderMaterialListBuilder::build(items, QStringLiteral("en"), engine);
    // Face labels carry a length and so never equal the plain template. The text before the first
    // bracket is enough to recognise them as a prefix.
    const QString faceLabelStart = tr("order_work_order_tension_sheet_face_a_line").section(QLatin1Char('('), 0, 0);
    const QString faceBLabelStart = tr("order_work_order_tension_sheet_face_b_line").section(QLatin1Char('('), 0, 0);
    // Starts below every valid index, so the first row passes whatever its position.
    int last = -1;
    for (const OrderWorkOrderMaterialRow &row : rows) {
        int position = -1;
        for (int i = 0; i < keys.size(); ++i) {
            if (name(keys.at(i).toLatin1().constData()) == row.label)
                position = i;
        }
        // Face rows have no catalogue key of their own and take the position of the tension sheet
        // key they replace.
        if (row.label.startsWith(faceLabelStart) || row.label.startsWith(faceBLabelStart))
            position = keys.indexOf(QStringLiteral("bom_item_gergi_saci"));
        ASSERT_GE(position, 0) << "unknown row " << row.label.toStdString();
        // Equal positions are allowed because the rows of face A and face B share one catalogue
        // position.
        EXPECT_GE(position, last) << row.label.toStdString();
        // The welding wire key marks the end of the listed part of the catalogue; no row may come
        // from it or from a key after it.
        EXPECT_LT(position, keys.indexOf(QStringLiteral("bom_item_kaynak_teli"))) << row.label.toStdString();
        last = position;
    }
    const QStringList labels = labelsOf(rows);
    // The half layer is numbered after the full ones: with two full modules it is the half module
    // of layer 3.
    for (const char *key : {"bom_item_tam_modul_1_kat", "bom_item_yarim_modul_3_kat", "bom_item_taban_saci",
                            "bom_item_kose_direkleri", "bom_item_epdm_conta_5x40", "bom_item_sprey_boya"})
        EXPECT_TRUE(labels.contains(name(key))) << key;
    // These parts are in the tank but not under their own names: intermediate plates are counted
    // in the plate row, and sheets appear under the face labels.
    for (const char *key : {"bom_item_ara_gergi_saci", "bom_item_ara_gergi_plakasi", "bom_item_gergi_saci"})
        EXPECT_FALSE(labels.contains(name(key))) << key;

    // In a language the table lacks no key has a text, so no line is found by name.
    LabelTranslation::setCurrentLanguage(QStringLiteral("xx"));
    // The items still carry the English names they were built with; only the lookup language has
    // changed. TearDown restores the language afterwards.
    EXPECT_TRUE(OrderWorkOrderMaterialListBuilder::indexItemsByTranslationKey(items).isEmpty());
}

// The screen and the document format the same values differently, so each gets its own
// expectations: first thicknesses on both, then quantities and units in the material list.
TEST_F(OrderWorkshopSheetTest, ThicknessesAndQuantitiesAreWrittenTheScreensAndTheDocumentsWay)
{
    // Screen: one decimal with a comma in every language; posts and tension parts blank.
    struct Thickness {
        const char *key;
        double mm;
        const char *screen;
    };
    // Two separate reasons for a blank: the ceiling sheet has no thickness, while posts and
    // tension plates have 3 mm and are blanked because of their key.
    for (const Thickness &t : {Thickness{"bom_item_tam_modul_1_kat", 1.5, "1,5"}, Thickness{"bom_item_taban_saci", 2, "2,0"},
                               Thickness{"bom_item_tavan_saci", 0, ""}, Thickness{"bom_item_kose_direkleri", 3, ""},
                               Thickness{"bom_item_ic_direkler", 3, ""}, Thickness{"bom_item_gergi_plakasi", 3, ""}})
        EXPECT_EQ(OrderWorkOrderMaterialListBuilder::displayThickness(QString::fromLatin1(t.key), t.mm),
                  QString::fromLatin1(t.screen))
            << t.key;

    // Document: the language's notation, posts included, "0" for none.
    const QList<BomItem> items{item("bom_item_tam_modul_1_kat", 8, 1.5, 100), item("bom_item_yarim_modul_1_kat", 0, 1.5, 0),
                               item("bom_item_taban_saci", 6, 0, 50), item("bom_item_kose_direkleri", 4, 3, 20)};
    struct Document {
        const char *language;
        const char *module;
    };
    for (const Document &d : {Document{"en", "1.5"}, Document{"tr", "1,5"}, Document{"de", "1,5"}}) {
        // The items are named in English, the current language, and the index must be built in it.
        // Once they are stored by key, the rows can be written in any of the three languages.
        const QMap<QString, BomItem> index = OrderWorkshopPdfLayoutRows::indexItemsByTranslationKey(items, false);
        const QList<OrderWorkshopPdfSteelRow> steel =
            OrderWorkshopPdfLayoutRows::buildLeftPanelSteelRows(index, QString::fromLatin1(d.language));
        ASSERT_EQ(steel.size(), 3) << "a half module of quantity 0 is no steel row";
        EXPECT_EQ(steel.at(0), (OrderWorkshopPdfSteelRow{tr("bom_item_tam_modul_1_kat", d.language),
                                                        QString::fromLatin1(d.module), QStringLiteral("8"),
                                                        tr("unit_adet", d.language)}));
        // The base sheet has a quantity but no thickness, and zero is written as a bare "0"
        // without decimals.
        EXPECT_EQ(steel.at(1).thickness, QStringLiteral("0"));
        // QByteArray compares the characters; comparing two plain char pointers would compare
        // addresses.
        EXPECT_EQ(steel.at(2).thickness, d.language == QByteArray("en") ? QStringLiteral("3.0") : QStringLiteral("3,0"));
    }

    // Quantities: ladder and level hose with two decimals, the rest rounded up; an item with
    // only a weight is listed with "0", one with neither is not made.
    const Order order = tankOrder(1, 0);
    const BomCalculatorService engine = engineFor(order);
    // Six items, three rows: the ladder, the seal and the silicone stay. The paint has neither
    // quantity nor weight, and shipping and labour are cost lines, left out although they have
    // quantities.
    const QList<BomItem> lines{item("bom_item_tirmanma_merdiveni", 2.16), item("bom_item_epdm_conta_5x40", 35.2),
                               item("bom_item_silikon", 0, 0, 1.5), item("bom_item_sprey_boya", 0, 0, 0),
                               item("bom_item_nakliye", 1), item("bom_item_uretim_isciligi", 12)};
    // The engine is for a single full module, which has no tension parts, so no face rows are
    // added to those from the items.
    const QList<OrderWorkOrderMaterialRow> rows =
        OrderWorkOrderMaterialListBuilder::build(OrderWorkshopBomFormatter::visibleItems(lines), QStringLiteral("tr"), engine);
    ASSERT_EQ(rows.size(), 3);
    // The label stays in the current language, English, while the number and the unit follow the
    // language passed in, Turkish.
    EXPECT_EQ(rows.at(0), (OrderWorkOrderMaterialRow{name("bom_item_tirmanma_merdiveni"), QString(), QStringLiteral("2,16"),
                                                    tr("unit_m", "tr")}));
    // 35.2 metres is rounded up to 36, so the workshop never gets less than the bill asks for.
    EXPECT_EQ(rows.at(1).quantity, QStringLiteral("36"));
    EXPECT_EQ(rows.at(1).unit, tr("unit_m", "tr"));
    EXPECT_EQ(rows.at(2).label, name("bom_item_silikon"));
    EXPECT_EQ(rows.at(2).quantity, QStringLiteral("0"));
    // Units.
    EXPECT_EQ(OrderWorkOrderMaterialListBuilder::resolveUnitKey(QStringLiteral("bom_item_yarim_modul_2_kat")), QStringLiteral("adet"));
    EXPECT_EQ(OrderWorkOrderMaterialListBuilder::resolveUnitKey(QStringLiteral("bom_item_fittings")), QStringLiteral("takim"));
    EXPECT_EQ(OrderWorkOrderMaterialListBuilder::resolveUnitKey(QStringLiteral("bom_item_ara_gergi_saci")), QStringLiteral("m"));
    // An unknown key falls back to pieces.
    EXPECT_EQ(OrderWorkOrderMaterialListBuilder::resolveUnitKey(QStringLiteral("bom_item_unknown")), QStringLiteral("adet"));
    // A unit outside the ones used here comes back as it was given.
    EXPECT_EQ(OrderWorkOrderMaterialListBuilder::unitLabel(QStringLiteral("kutu"), QStringLiteral("en")), QStringLiteral("kutu"));
}

// Compares a galvanized order with a short bill and a stainless one with a fuller bill. Standard
// parts missing from the bill are listed with "0"; the plastic base and the ladder appear only
// when the bill has them.
TEST_F(OrderWorkshopSheetTest, TheAccessoriesTableListsTheStandardPartsOfTheTanksSteelEvenWhenMissing)
{
    const QList<BomItem> bare{item("bom_item_fittings", 1), item("bom_item_bolt_stainless", 500)};
    const QList<BomItem> full = bare + QList<BomItem>{item("bom_item_plastik_kaide", 24), item("bom_item_tirmanma_merdiveni", 2.16)};
    // Keys and quantities run in parallel, one entry for each expected row. The items are pointed
    // to, so both lists must outlive the cases.
    struct Case {
        bool stainless;
        const QList<BomItem> *items;
        QStringList keys;
        QStringList quantities;
    };
    // The first bill holds 500 stainless bolts, yet the galvanized order shows its own bolt with
    // "0": the other steel's bolts are not taken over. In the second, 2.16 metres of ladder keeps
    // its decimals.
    const Case cases[] = {
        {false, &bare,
         {"bom_item_bolt_galvanized", "bom_item_plastik_kapak", "bom_item_fittings", "bom_item_seviye_hortumu",
          "bom_item_sprey_boya", "bom_item_conta_yapistirici", "bom_item_silikon"},
         {"0", "0", "1", "0", "0", "0", "0"}},
        {true, &full,
         {"bom_item_bolt_stainless", "bom_item_plastik_kaide", "bom_item_tirmanma_merdiveni", "bom_item_plastik_kapak",
          "bom_item_fittings", "bom_item_seviye_hortumu", "bom_item_sprey_boya", "bom_item_conta_yapistirici",
          "bom_item_silikon"},
         {"500", "24", "2.16", "0", "1", "0", "0", "0", "0"}},
    };
    for (const Case &c : cases) {
        const QMap<QString, BomItem> index = OrderWorkshopPdfLayoutRows::indexItemsByTranslationKey(*c.items, c.stainless);
        const QList<OrderWorkshopPdfAccessoryRow> rows =
            OrderWorkshopPdfLayoutRows::buildRightPanelRows(c.stainless, index, QStringLiteral("en"));
        // Fatal, since the loop below reads keys and quantities at every row index.
        ASSERT_EQ(rows.size(), c.keys.size()) << c.stainless;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows.at(i).label, tr(c.keys.at(i).toLatin1().constData())) << i;
            EXPECT_EQ(rows.at(i).quantity, c.quantities.at(i)) << c.keys.at(i).toStdString();
        }
    }
    // Nine matches the full stainless case above, with the plastic base and the ladder counted in.
    EXPECT_EQ(OrderWorkshopPdfLayoutRowValues::rightPanelMaterialKeys(true).size(), 9);

    // Seals: only those the bill has, with a quantity.
    const QList<BomItem> seals{item("bom_item_epdm_conta_30x30", 12), item("bom_item_epdm_conta_18mm", 0, 0, 2),
                               item("bom_item_epdm_conta_5x40", 35.2)};
    // The 18 mm seal has a weight but no quantity and is dropped, unlike the silicone in the
    // material list, which a weight alone keeps as a "0" row.
    const QList<OrderWorkshopPdfAccessoryRow> sealRows = OrderWorkshopPdfLayoutRows::buildSealRows(
        OrderWorkshopPdfLayoutRows::indexItemsByTranslationKey(seals, false), QStringLiteral("en"));
    ASSERT_EQ(sealRows.size(), 2);
    EXPECT_EQ(sealRows.at(0), (OrderWorkshopPdfAccessoryRow{tr("bom_item_epdm_conta_30x30"), QStringLiteral("12"), tr("unit_adet")}));
    EXPECT_EQ(sealRows.at(1), (OrderWorkshopPdfAccessoryRow{tr("bom_item_epdm_conta_5x40"), QStringLiteral("36"), tr("unit_m")}));
}

// Covers weight and length formatting, then builds the header twice: once with nothing but blanks
// to fall back from, once with real values. The second layout also feeds the work-order screen's
// summary.
TEST_F(OrderWorkshopSheetTest, WeightsFaceLengthsAndTheHeaderFallBackSensibly)
{
    // Weights go up to the next ten: 1234 becomes 1240, where rounding to the nearest ten would
    // give 1230. Zero is written as a dash.
    EXPECT_EQ(OrderWorkshopBomFormatter::formatTotalWeight(QStringLiteral("tr"), 1234), QStringLiteral("1.240 kg"));
    EXPECT_EQ(OrderWorkshopBomFormatter::formatTotalWeight(QStringLiteral("en"), 1234), QStringLiteral("1,240 kg"));
    EXPECT_EQ(OrderWorkshopBomFormatter::formatTotalWeight(QStringLiteral("en"), 0), QStringLiteral("-"));

    EXPECT_EQ(OrderWorkOrderTensionSheetDisplay::lengthMm(2.01), 2010);
    // 1.0795 m is 1079.5 mm, which must become 1080; cutting off the fraction would give 1079.
    EXPECT_EQ(OrderWorkOrderTensionSheetDisplay::lengthMm(1.0795), 1080);
    for (const auto &[language, length] : {std::pair{"tr", "2.010"}, std::pair{"en", "2,010"}, std::pair{"de", "2.010"}})
        EXPECT_EQ(OrderWorkOrderTensionSheetDisplay::formatFaceLabel(QString::fromLatin1(language), 2010,
                                                                     QStringLiteral("order_work_order_tension_sheet_face_a_line")),
                  tr("order_work_order_tension_sheet_face_a_line", language)
                      .replace(QStringLiteral("{length}"), QString::fromLatin1(length)));
    EXPECT_EQ(OrderWorkOrderTensionSheetDisplay::formatFaceQuantity(1200, QStringLiteral("tr")), QStringLiteral("1.200"));

    Order order = tankOrder(2, 0, true);
    order.workOrderNumber = 3001;
    // Text made only of spaces or line breaks counts as missing: the address becomes a dash and
    // the notes get no value at all.
    order.city = QStringLiteral("   ");
    order.specialNotes = QStringLiteral("  \n ");
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        // No items are passed, so whatever the layout shows comes from the order, the translations
        // or a fallback.
        const OrderWorkshopPdfSheetLayout layout = OrderWorkshopPdfLayoutBuilder::build({}, QStringLiteral("en"), order, blank);
        EXPECT_EQ(layout.preparedByValue, QStringLiteral("-"));
        EXPECT_EQ(layout.addressValue, QStringLiteral("-"));
        EXPECT_FALSE(layout.specialNotesValue.has_value());
        EXPECT_EQ(layout.steelSectionKey, QStringLiteral("order_workshop_pdf_section_stainless"));
        EXPECT_EQ(layout.documentTitleMaterial, tr("order_workshop_pdf_document_title_material")
                                                    .replace(QStringLiteral("{material}"),
                                                             tr("order_workshop_pdf_section_stainless")));
        // No approval and no offer date: the creation date for both.
        EXPECT_EQ(layout.dateValue, OrderDetailDisplay::formatDate(order.createdAt.toDateTime().toLocalTime().date(),
                                                                   QStringLiteral("en")));
        EXPECT_EQ(layout.offerDateValue, layout.dateValue);
        EXPECT_EQ(layout.workOrderNumberValue, QStringLiteral("3001"));
        EXPECT_EQ(layout.volumeValue, QStringLiteral("12.50 m³"));
        // Galvanized bolts are not the stainless order's, and no BOM still lists the standard parts.
        EXPECT_EQ(layout.accessoryRows.at(0).label, tr("bom_item_bolt_stainless"));
        // The nine stainless keys less the plastic base and the ladder, which need an item in the
        // bill.
        EXPECT_EQ(layout.accessoryRows.size(), 7);
        // Steel rows come only from items, so there are none here, while the tension rows below
        // exist because they are worked out from the order's height.
        EXPECT_TRUE(layout.steelRows.isEmpty());
        EXPECT_EQ(layout.tensionRows.at(0).label, tr("order_workshop_pdf_tension_plate"));
    }

    order.approvedAt = at(86400000000LL * 3);
    // The two dates lie on opposite sides of the same base time, so the header can show them as
    // different days only if each is read from its own field.
    order.sourceOfferDate = at(-86400000000LL * 10);
    order.city = QStringLiteral("  Ankara ");
    order.specialNotes = QStringLiteral(" Side gate ");
    const OrderWorkshopPdfSheetLayout layout = OrderWorkshopPdfLayoutBuilder::build({}, QStringLiteral("en"), order, QStringLiteral(" Ayla "));
    // The name is kept exactly as passed, spaces included, while the address and the notes are
    // trimmed.
    EXPECT_EQ(layout.preparedByValue, QStringLiteral(" Ayla "));
    EXPECT_EQ(layout.addressValue, QStringLiteral("Ankara"));
    EXPECT_EQ(layout.specialNotesValue, QStringLiteral("Side gate"));
    // With an approval present, its date replaces the creation date. Both sides convert to local
    // time, so the check holds in any time zone.
    EXPECT_EQ(layout.dateValue, OrderDetailDisplay::formatDate(order.approvedAt->toDateTime().toLocalTime().date(), QStringLiteral("en")));
    EXPECT_EQ(layout.offerDateValue,
              OrderDetailDisplay::formatDate(order.sourceOfferDate->toDateTime().toLocalTime().date(), QStringLiteral("en")));
    EXPECT_NE(layout.dateValue, layout.offerDateValue);

    // The work-order screen's summary: the module row only with modules, the notes only when set.
    const QList<offers::OfferDetailInfoRow> summary = OrderWorkOrderDetailDisplay::summaryRows(layout, QStringLiteral("en"), order);
    QStringList labels;
    for (const offers::OfferDetailInfoRow &row : summary)
        labels << row.label;
    EXPECT_EQ(labels, (QStringList{layout.volumeLabel, layout.dimensionsLabel, tr("offer_detail_module_config"),
                                   layout.workOrderNumberLabel, layout.dateLabel, layout.offerNumberLabel,
                                   layout.offerDateLabel, layout.customerLabel, layout.preparedByLabel,
                                   tr("order_work_order_contact"), tr("order_work_order_phone"),
                                   tr("order_detail_special_notes")}));
    // Positions follow the label list above: 3 is the work order number and 10 the phone row,
    // whose dial number is the order's contact phone.
    EXPECT_TRUE(summary.at(3).emphasized);
    EXPECT_EQ(summary.at(10).dialNumber, order.contactPhone);
    // Twelve rows less the module row and the notes row gives ten. The layout passed in still
    // holds "Side gate", so it is the order, not the layout, that decides whether the notes are
    // shown.
    Order legacy = order;
    legacy.hasModuleConfiguration = false;
    legacy.specialNotes.clear();
    EXPECT_EQ(OrderWorkOrderDetailDisplay::summaryRows(layout, QStringLiteral("en"), legacy).size(), 10);
}

// A user list that cannot be read, as when the back end is unreachable.
class UnreadableUsers : public auth::UserRepository {
public:
    QCoro::Task<QList<auth::AppUser>> getUsers() override
    {
        throw std::runtime_error("users unreachable");
        // Never reached, but a co_return makes this function a coroutine. The exception is
        // therefore kept in the task and surfaces when it is awaited, instead of escaping from the
        // call itself.
        co_return {};
    }
    auth::UserWatch watchUsers(UsersCallback, ErrorCallback) override { return {}; }
    QCoro::Task<void> addUser(auth::AppUser) override { co_return; }
    QCoro::Task<void> updateUser(auth::AppUser) override { co_return; }
    QCoro::Task<void> deleteUser(QString) override { co_return; }
    QCoro::Task<void> clearMustChangePassword(QString) override { co_return; }
};

// The sheet as the work-order screen loads it, with the creator read from the device's users.
class OrderWorkshopSheetLoadTest : public OrderWorkshopSheetTest {
protected:
    void SetUp() override
    {
        // The base goes first, so English and the reset settings are in place before any
        // repository is set up.
        OrderWorkshopSheetTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Keeps the preferences inside the temporary directory, so the tests do not touch the real
        // ones.
        LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
        FirebaseBootstrap::resetForTesting();
        // Has to be saved before install() registers the account builders, or TearDown could not
        // bring back the earlier set.
        savedBuilders_ = AppRepositoryRegistry::featureBuilders();
        AppRepositoryRegistry::resetForTesting();
        auth::AccountRepositories::install();
    }
    void TearDown() override
    {
        // Drops the repositories made during the test before the earlier builders return, then
        // leaves the language and settings to the base.
        AppRepositoryRegistry::resetForTesting();
        AppRepositoryRegistry::setFeatureBuilders(savedBuilders_);
        OrderWorkshopSheetTest::TearDown();
    }

    // Removed with its contents when the fixture object is destroyed, which is after TearDown has
    // run.
    QTemporaryDir dir;
    AppRepositoryRegistry::FeatureBuilders savedBuilders_;
};

// Stores the creator first, then checks the name on its own and as part of the loaded sheet, and
// finally what happens when no creator can be found.
TEST_F(OrderWorkshopSheetLoadTest, ThePreparedByNameComesFromTheCreatorAndTheSheetFromTheOrder)
{
    // The order is not given a creator below, so this id has to match the one plainOrder() sets.
    succeed(AppRepositoryRegistry::userRepository().addUser(
        auth::AppUser(QStringLiteral("creator-1"), QStringLiteral("Ayla Demir"), QStringLiteral("ayla@example.com"))));
    Order order = tankOrder(2, 1);
    EXPECT_EQ(valueOf(OrderWorkshopSheetService::resolvePreparedByName(order)), QStringLiteral("Ayla Demir"));

    const OrderWorkshopSheetData sheet = valueOf(OrderWorkshopSheetService::load(order));
    EXPECT_EQ(sheet.tankParameters, OrderTankDimensions::toTankParameters(order));
    EXPECT_EQ(sheet.layout.preparedByValue, QStringLiteral("Ayla Demir"));
    const BomCalculatorService engine = engineFor(order);
    // Uses the rate from the settings rather than a fixed number, and the rows must equal what the
    // service loaded.
    const QList<BomItem> items = OrderWorkshopBomFormatter::visibleItems(engine.getBomItems(core::AppSettings::instance().usdRate()));
    EXPECT_EQ(sheet.materialRows, OrderWorkOrderMaterialListBuilder::build(items, QStringLiteral("en"), engine));
    EXPECT_FALSE(sheet.layout.tensionRows.isEmpty());
    EXPECT_FALSE(sheet.layout.steelRows.isEmpty());

    // An order without a creator and one whose creator is not in the list both give an empty name,
    // which the layout turns into a dash. Neither is an error, unlike a list that fails to load.
    for (const std::optional<QString> &creator : {std::optional<QString>{}, std::optional<QString>(QStringLiteral("ghost"))}) {
        order.createdByUserId = creator;
        EXPECT_EQ(valueOf(OrderWorkshopSheetService::resolvePreparedByName(order)), QString());
        EXPECT_EQ(valueOf(OrderWorkshopSheetService::load(order)).layout.preparedByValue, QStringLiteral("-"));
    }
}

// A failed read must reach the caller; it is not treated like a missing creator and shown as a
// dash.
TEST_F(OrderWorkshopSheetLoadTest, AnUnreadableUserListFailsTheWholeLoad)
{
    // Works on a copy and replaces only the user repository, so the other builders stay as
    // installed. TearDown restores the saved set.
    AppRepositoryRegistry::FeatureBuilders builders = AppRepositoryRegistry::featureBuilders();
    builders.userRepository = [](bool) -> std::shared_ptr<auth::UserRepository> { return std::make_shared<UnreadableUsers>(); };
    AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
    // Needed after the new builders are set, so that a user repository built earlier is not used
    // again.
    AppRepositoryRegistry::resetForTesting();

    const std::exception_ptr failure = accounts::failureOf(OrderWorkshopSheetService::load(tankOrder(2, 0)));
    // Fatal, because rethrowing a null exception pointer is undefined behaviour.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    // Without a creator nothing is read, so nothing can fail.
    Order anonymous = tankOrder(2, 0);
    anonymous.createdByUserId.reset();
    // The unreadable repository is still installed here, so a successful load shows that the user
    // list was not read.
    EXPECT_EQ(valueOf(OrderWorkshopSheetService::load(anonymous)).layout.preparedByValue, QStringLiteral("-"));
}

} // namespace
} // namespace orderstest
