/*
 * Checks the configurator's computed figures, labels and layout choice as plain values, without
 * building a page or using a fixture. Functions that produce text get the language as an argument,
 * so no test here has to set a current language. Most tests walk a table of cases and stream the
 * inputs into the assertion, so that a failure names its case. The thickness tests compare whole
 * rows as text where order matters, and single cells where only the counts do.
 */
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/calculator/utils/dimension_counter_summary.h"
#include "features/calculator/utils/installation_space.h"
#include "features/calculator/utils/thickness_table_rows.h"

#include "core/localization/label_translation.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;

using namespace features::calculator;

namespace {

// Length and width get the room twice, once for each side, while the height gets 0.5 m once, even
// with three layers. For the first case 324 + 2 * 50 = 424 cm goes up to 430, and the height 216 +
// 50 = 266 goes up to 270. With three layers 216 + 2 * 80 = 376 goes up to 380, but the height 270
// + 50 = 320 stays.
TEST(InstallationSpaceTest, AddsRoomAndRoundsUpToTenCentimetres)
{
    struct Case {
        // Inputs are in centimetres, the expected space in metres.
        double lengthCm, widthCm, heightCm;
        int layers;
        InstallationSpace expected;
    };
    const Case cases[] = {
        // Two layers: 0.5 m each side; a 324 cm side needs 4.24 m, marked out as 4.30 m.
        {324, 216, 216, 2, {4.30, 3.20, 2.70}},
        // An exact multiple of 10 cm stays as it is.
        {320, 320, 270, 2, {4.20, 4.20, 3.20}},
        // A half layer on top of two makes three: 0.8 m each side.
        {216, 216, 270, 3, {3.80, 3.80, 3.20}},
        {108, 54, 54, 1, {2.10, 1.60, 1.10}},
        // To the nearest centimetre first: 100.04 cm + 1 m is 200 cm, 100.6 cm + 1 m is 201, so 210.
        {100.04, 100.6, 0, 2, {2.00, 2.10, 0.50}},
    };
    for (const Case &c : cases) {
        const InstallationSpace space = InstallationSpace::of(c.lengthCm, c.widthCm, c.heightCm, c.layers);
        // Metres such as 4.30 have no exact binary form, so the values are compared within a tiny
        // tolerance.
        EXPECT_NEAR(space.lengthM, c.expected.lengthM, 1e-9) << c.lengthCm;
        EXPECT_NEAR(space.widthM, c.expected.widthM, 1e-9) << c.widthCm;
        EXPECT_NEAR(space.heightM, c.expected.heightM, 1e-9) << c.heightCm;
    }
}

// The decimal mark is a point in English and a comma in Turkish and German. Whole metres are
// padded too, so 12 becomes 12,00.
TEST(InstallationSpaceTest, WritesTwoDecimalsWithTheLanguagesMark)
{
    EXPECT_EQ(InstallationSpace::formatDim(QStringLiteral("en"), 4.3), QStringLiteral("4.30 m"));
    EXPECT_EQ(InstallationSpace::formatDim(QStringLiteral("tr"), 4.3), QStringLiteral("4,30 m"));
    EXPECT_EQ(InstallationSpace::formatDim(QStringLiteral("de"), 12), QStringLiteral("12,00 m"));
}

TEST(DimensionCounterSummaryTest, CountsModulesAndMetresInEachLanguage)
{
    struct Case {
        const char *language;
        int whole;
        bool half;
        // Size of a whole module only. The half is passed separately as 540, which is why 1200
        // gives 2 * 1200 + 540 = 2940 mm and not 3000.
        double moduleMm;
        const char *expected;
    };
    const Case cases[] = {
        {"en", 2, true, 1080, "2.5 Modules (2.70 m)"},
        {"tr", 2, true, 1080, "2,5 Modül (2,70 m)"},
        {"de", 2, true, 1080, "2,5 Module (2,70 m)"},
        {"en", 1, false, 1080, "1 Module (1.08 m)"},
        {"en", 0, true, 1080, "0.5 Modules (0.54 m)"},
        {"en", 1, true, 1080, "1.5 Modules (1.62 m)"},
        {"en", 3, false, 1080, "3 Modules (3.24 m)"},
        {"tr", 1, false, 1080, "1 Modül (1,08 m)"},
        // The height's module is the long side; the half module stays the half width.
        {"en", 2, true, 1200, "2.5 Modules (2.94 m)"},
    };
    // The expected texts are read as UTF-8 because of the ü in the Turkish word; the language
    // codes are plain ASCII.
    for (const Case &c : cases)
        EXPECT_EQ(DimensionCounterSummary::build(QString::fromLatin1(c.language), c.whole, c.half, c.moduleMm, 540),
                  QString::fromUtf8(c.expected))
            << c.language << ' ' << c.whole << (c.half ? ".5" : "");
}

// Turns each row into one string, so a single list comparison covers order, labels, quantities and
// thicknesses. QString::number ignores the language and drops trailing zeros, hence 1.5 and 4.
QStringList flat(const QList<ThicknessTableRow> &rows)
{
    QStringList out;
    for (const ThicknessTableRow &row : rows)
        out << row.label + QStringLiteral(" | ") + row.quantity + QStringLiteral(" | ") + QString::number(row.thicknessMm);
    return out;
}

// layerMm runs from the bottom up, so its first entry, 3, belongs to layer 1, yet the table lists
// the highest layer first. The 8 modules in each layer are the way round a 2 by 2 tank: 2 * (2 +
// 2).
TEST(ThicknessTableRowsTest, RoofLayersFromTheTopAndBase)
{
    ThicknessTableInputs tank;
    tank.aFull = 2;
    tank.bFull = 2;
    tank.roofMm = 1.5;
    tank.baseMm = 4;
    tank.layerMm = {3, 2.5, 2};
    EXPECT_EQ(flat(buildThicknessTableRows(QStringLiteral("en"), tank)),
              (QStringList{QStringLiteral("Roof Sheet | 2 Panels | 1.5"), QStringLiteral("3. Layer Modules | 8 Modules | 2"),
                           QStringLiteral("2. Layer Modules | 8 Modules | 2.5"),
                           QStringLiteral("1. Layer Modules | 8 Modules | 3"), QStringLiteral("Base Sheet | 2 Panels | 4")}));

    // Only the top layer carries the half-layer mark.
    tank.hHalf = true;
    // Row 0 is the roof sheet, so the top layer is row 1 and the layer below it is row 2.
    const QList<ThicknessTableRow> half = buildThicknessTableRows(QStringLiteral("en"), tank);
    EXPECT_EQ(half[1].label, QStringLiteral("3. Layer Modules (+ half layer)"));
    EXPECT_EQ(half[2].label, QStringLiteral("2. Layer Modules"));
}

// With a width of 2, a length of 1.5 gives 2 * (1.5 + 2) = 7 modules and 1.5 panels; a length of 1
// gives 6 modules and 1 panel. The English panel word is singular only at exactly 1.
TEST(ThicknessTableRowsTest, QuantitiesAndUnitWords)
{
    struct Case {
        const char *language;
        int aFull;
        bool aHalf;
        const char *panels;
        const char *modules;
    };
    const Case cases[] = {
        {"en", 1, true, "1.5 Panels", "7 Modules"},
        {"tr", 1, true, "1,5 Panel", "7 Modül"},
        {"en", 1, false, "1 Panel", "6 Modules"},
        {"tr", 1, false, "1 Panel", "6 Modül"},
        {"de", 1, false, "1 Paneele", "6 Module"},
    };
    for (const Case &c : cases) {
        ThicknessTableInputs tank;
        tank.aFull = c.aFull;
        tank.aHalf = c.aHalf;
        tank.bFull = 2;
        // One layer makes three rows: roof first, modules at index 1, base last. Roof and base
        // must show the same panel count.
        tank.layerMm = {2};
        const QList<ThicknessTableRow> rows = buildThicknessTableRows(QString::fromLatin1(c.language), tank);
        EXPECT_EQ(rows.first().quantity, QString::fromUtf8(c.panels)) << c.language;
        EXPECT_EQ(rows.last().quantity, QString::fromUtf8(c.panels)) << c.language;
        EXPECT_EQ(rows[1].quantity, QString::fromUtf8(c.modules)) << c.language;
    }
}

// A width must exceed a limit to reach the next layout: 900 is still medium and 600 still mobile.
// With the first argument true the width no longer matters, which the loop shows with values on
// both sides of the limits.
TEST(TankConfiguratorLayoutTest, WidthRulesAreStrictAndALandscapePhoneWins)
{
    using L = TankConfiguratorPage::Layout;
    EXPECT_EQ(TankConfiguratorPage::layoutFor(false, 901), L::wide);
    EXPECT_EQ(TankConfiguratorPage::layoutFor(false, 900), L::medium);
    EXPECT_EQ(TankConfiguratorPage::layoutFor(false, 601), L::medium);
    EXPECT_EQ(TankConfiguratorPage::layoutFor(false, 600), L::mobile);
    EXPECT_EQ(TankConfiguratorPage::layoutFor(false, 0), L::mobile);
    for (qreal width : {300.0, 600.0, 901.0, 1400.0})
        EXPECT_EQ(TankConfiguratorPage::layoutFor(true, width), L::mobileLandscape) << width;
}

TEST(ConfiguratorTextsTest, EveryTextOfThePageIsTranslatedInEachLanguage)
{
    // A fixed list of keys: a text added to the page is covered here only once its key is added
    // too.
    const char *keys[] = {
        "configurator_title", "order_revision_request_title", "configurator_section_dimensions", "dim_length",
        "dim_width", "dim_height", "half_module_button", "module_unit", "module_unit_plural", "material_label",
        "project_status_label", "material_stainless", "material_galvanized", "status_custom", "status_official",
        "configurator_section_thickness", "qty_label", "thickness_label", "total_weight", "roof_sheet",
        "base_sheet", "layer_modules", "half_layer_suffix", "panel_unit", "panel_unit_singular",
        "configurator_section_installation", "installation_space_desc", "required_a", "required_b",
        "required_h", "isometric_view_label",
    };
    // Each key is looked up in each language by name, and only an empty result fails; the wording
    // itself is not compared.
    for (const char *language : {"tr", "en", "de"}) {
        for (const char *key : keys)
            EXPECT_FALSE(LabelTranslation::translate(QString::fromLatin1(key), QString::fromLatin1(language)).isEmpty())
                << key << ' ' << language;
    }
}

} // namespace
