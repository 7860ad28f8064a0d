#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/calculator/utils/bom_quantity_display.h"
#include "features/calculator/utils/total_sheet_weight_display.h"

#include "core/localization/label_translation.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

TankParametersModel tank(int aFull, int aHalf, int bFull, int bHalf, int hFull, int hHalf,
                         bool stainless = true, bool official = false)
{
    return TankParametersModel{aFull, bFull, hFull, aHalf, bHalf, hHalf, official, stainless};
}

BomCalculatorService engine(const TankParametersModel &t)
{
    return BomCalculatorService(t, ThicknessRules::defaults());
}

class BomCalculatorServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = LabelTranslation::currentLanguage();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }
    void TearDown() override { LabelTranslation::setCurrentLanguage(previous_); }

    QString previous_;
};

// The 2 x 2 x 2 stainless tank at the default prices with the dollar at 46 and the euro at 53:
// every line worked out by hand. Steel costs 3.3 USD = 151.8 TL per kg in every slot; the
// chrome rules give layers 1.5 and 1.2 mm, roof 0.8, base 1.2 (10 m³ is below the 40 m³ rung),
// tension 1.5 and posts 2.0.
TEST_F(BomCalculatorServiceTest, TwoByTwoByTwoStainlessGolden)
{
    const BomCalculatorService service = engine(tank(2, 0, 2, 0, 2, 0));
    EXPECT_NEAR(service.volumeM3(), 10.077696, 1e-12);
    EXPECT_DOUBLE_EQ(service.lengthCm(), 216);
    EXPECT_DOUBLE_EQ(service.heightCm(), 216);

    const QList<BomItem> items = service.getBomItems(46);
    ASSERT_EQ(items.size(), 34);

    struct Line {
        const char *key;
        double thicknessMm;
        double quantity;
        double weightKg;
        double unitPriceTl;
        double totalTl;
    };
    const Line expected[34] = {
        {"bom_item_tam_modul_1_kat", 1.5, 8, 150, 151.8, 22770},
        {"bom_item_tam_modul_2_kat", 1.2, 8, 120, 151.8, 18216},
        {"bom_item_tam_modul_3_kat", 0, 0, 0, 151.8, 0},
        {"bom_item_tam_modul_4_kat", 0, 0, 0, 151.8, 0},
        {"bom_item_yarim_modul_1_kat", 0, 0, 0, 151.8, 0},
        {"bom_item_yarim_modul_2_kat", 0, 0, 0, 151.8, 0},
        {"bom_item_yarim_modul_3_kat", 0, 0, 0, 151.8, 0},
        {"bom_item_yarim_modul_4_kat", 0, 0, 0, 151.8, 0},
        {"bom_item_taban_saci", 1.2, 2, 60, 151.8, 9108},
        {"bom_item_tavan_saci", 0.8, 2, 40, 151.8, 6072},
        // 0.0008 x 2.5 m x 8000
        {"bom_item_kose_direkleri", 2.0, 4, 16, 151.8, 2428.8},
        {"bom_item_ic_direkler", 2.0, 0, 0, 151.8, 0},
        // 8 plates x 0.12 x 0.24 x 1.5 x 8
        {"bom_item_gergi_plakasi", 1.5, 8, 2.7648, 151.8, 419.69664},
        // 4 sheets of 2.01 m; 4 x 0.05 x 2.01 x 1.5 x 8
        {"bom_item_gergi_saci", 1.5, 8.04, 4.824, 151.8, 732.2832},
        {"bom_item_ara_gergi_plakasi", 1.5, 0, 0, 151.8, 0},
        {"bom_item_ara_gergi_saci", 1.5, 0, 0, 151.8, 0},
        {"bom_item_tirmanma_merdiveni", 0, 2.16, 0, 260, 561.6},
        {"bom_item_epdm_conta_18mm", 0, 32, 1.92, 10.6, 339.2},
        {"bom_item_epdm_conta_30x30", 0, 4, 0.24, 31.8, 127.2},
        {"bom_item_epdm_conta_5x40", 0, 82.08, 0, 26.5, 2175.12},
        {"bom_item_bolt_stainless", 0, 864, 0, 20, 17280},
        {"bom_item_plastik_kaide", 0, 16, 0, 40, 640},
        {"bom_item_plastik_kapak", 0, 1, 0, 200, 200},
        {"bom_item_conta_yapistirici", 0, 3, 0, 30, 90},
        {"bom_item_silikon", 0, 2, 0, 80, 160},
        {"bom_item_fittings", 0, 1, 0, 960, 960},
        {"bom_item_seviye_hortumu", 0, 2.16, 0, 10, 21.6},
        {"bom_item_sprey_boya", 0, 1, 0, 40, 40},
        {"bom_item_kaynak_teli", 0, 1, 0, 30, 30},
        {"bom_item_uretim_isciligi", 0, 16, 0, 500, 8000},
        {"bom_item_elektrik", 0, 16, 0, 100, 1600},
        // (2 layers x 8 + 4) x 300 + 500
        {"bom_item_nakliye", 0, 1, 0, 6500, 6500},
        // 16 x 400 + 10 x 10.077696
        {"bom_item_montaj_isciligi", 0, 1, 0, 6500.77696, 6500.77696},
        {"bom_item_montaj_primi", 0, 16, 0, 100, 1600},
    };
    for (int i = 0; i < 34; ++i) {
        SCOPED_TRACE(expected[i].key);
        const BomItem &item = items.at(i);
        EXPECT_EQ(item.name, LabelTranslation::translate(QString::fromLatin1(expected[i].key)));
        EXPECT_DOUBLE_EQ(item.thicknessMm, expected[i].thicknessMm);
        EXPECT_NEAR(item.quantity, expected[i].quantity, 1e-9);
        EXPECT_NEAR(item.weightKg, expected[i].weightKg, 1e-9);
        EXPECT_NEAR(item.unitPriceTl, expected[i].unitPriceTl, 1e-9);
        EXPECT_NEAR(item.totalTl, expected[i].totalTl, 1e-7);
    }
    EXPECT_NEAR(service.totalCostTl(46), 106572.2768, 1e-6);
    EXPECT_NEAR(service.finalPriceTl(46, 25), 106572.2768 * 1.25, 1e-6);

    EXPECT_EQ(service.totalBolts(), 864);
    EXPECT_EQ(service.seal18mm(), 32);
    EXPECT_EQ(service.seal30x30(), 4);
    EXPECT_EQ(service.tensionSheetCount(), 4);
    EXPECT_EQ(service.tensionPlateCount(), 8);
    EXPECT_DOUBLE_EQ(service.tensionSheetFaceALengthM(), 2.01);
    EXPECT_EQ(service.innerPostCount(), 0);
    EXPECT_EQ(service.totalPostCount(), 4);
    EXPECT_EQ(service.wallModuleTotals(), (BomWallModuleTotals{16, 0, 16}));
    EXPECT_EQ(service.firstThreeLayersWallModuleCount(), 16);
    EXPECT_TRUE(service.hasWorkshopTension());

    // Galvanized: one pot of glue per 3 m³ instead of 5.
    const QList<BomItem> galvanized = engine(tank(2, 0, 2, 0, 2, 0, false)).getBomItems(46);
    EXPECT_EQ(galvanized.at(23).quantity, 4);
    EXPECT_EQ(galvanized.at(20).name, LabelTranslation::translate("bom_item_bolt_galvanized"));
}

TEST_F(BomCalculatorServiceTest, FourByThreeByThreeAndAHalfCounts)
{
    const BomCalculatorService service = engine(tank(4, 0, 3, 0, 3, 1));
    // T = 2.5 tension levels; 4 columns on face A, 3 on face B.
    EXPECT_EQ(service.tensionSheetFaceBCount(), 15);
    EXPECT_EQ(service.tensionSheetFaceACount(), 10);
    // round(3 x 2.5) = 8: the half goes up.
    EXPECT_EQ(service.araGergiSheetFaceBCount(), 8);
    EXPECT_EQ(service.araGergiSheetFaceACount(), 5);
    EXPECT_EQ(service.araGergiPlateCount(), 26);
    EXPECT_EQ(service.innerPostCount(), 3);
    EXPECT_EQ(service.workshopTensionSheetFaceBCount(), 23);
    EXPECT_EQ(service.workshopTensionPlateCount(), 50 + 26);
    // K = 4: three full layers of 14 and a half layer of 14 panels.
    EXPECT_EQ(service.wallModuleTotals(), (BomWallModuleTotals{42, 14, 56}));
    EXPECT_EQ(service.firstThreeLayersWallModuleCount(), 42);
    EXPECT_EQ(service.quarterModuleCount(), 0);

    const QList<BomItem> items = service.getBomItems(46);
    // The half top layer: no whole modules on layer 4, its 14 panels on the half-module line.
    EXPECT_EQ(items.at(3).quantity, 0);
    EXPECT_EQ(items.at(7).quantity, 14);
    EXPECT_EQ(items.at(7).thicknessMm, 1.2);
    // Ladder 3 x 1.08 + 0.48.
    EXPECT_NEAR(items.at(16).quantity, 3.72, 1e-12);
}

TEST_F(BomCalculatorServiceTest, OneLayerAndHalfFootprints)
{
    const BomCalculatorService low = engine(tank(2, 0, 2, 0, 1, 0));
    EXPECT_EQ(low.tensionSheetCount(), 0);
    EXPECT_EQ(low.seal30x30(), 0);
    EXPECT_FALSE(low.hasWorkshopTension());
    const QList<BomItem> items = low.getBomItems(46);
    for (int i : {1, 2, 3, 5, 6, 7}) {
        EXPECT_EQ(items.at(i).quantity, 0);
        EXPECT_EQ(items.at(i).thicknessMm, 0);
        EXPECT_EQ(items.at(i).totalTl, 0);
        // The thinnest slot's price still shows.
        EXPECT_DOUBLE_EQ(items.at(i).unitPriceTl, 151.8);
    }
    EXPECT_EQ(items.at(16).quantity, 0);

    // 2.5 x 2: 2.5 floor sheets, so three sheets' worth of strip plus the 5.28 m piece.
    const QList<BomItem> odd = engine(tank(2, 1, 2, 0, 1, 0)).getBomItems(46);
    // Wf = 8 (4.32 m each), Wh = 2 (3.12 m each): 34.56 + 6.24 + 19.44 + 5.28.
    EXPECT_NEAR(odd.at(19).quantity, 65.52, 1e-12);

    // A footprint narrower than 15 cm has no negative sheet length.
    const BomCalculatorService narrow(tank(0, 1, 2, 0, 1, 0), ThicknessRules::defaults());
    EXPECT_GE(narrow.tensionSheetFaceALengthM(), 0);
    // 1.5 layers: half a tension level, so one sheet per face.
    EXPECT_EQ(engine(tank(2, 0, 2, 0, 1, 1)).tensionSheetFaceBCount(), 1);
}

TEST_F(BomCalculatorServiceTest, SnapshotThicknessesWin)
{
    const TankParametersModel t = tank(3, 0, 3, 0, 3, 0);
    const BomCalculatorService byRules = engine(t);
    const ResolvedThicknessSnapshot frozen =
        ThicknessRulesResolver::resolve(3, 0, false, true, ThicknessRules::defaults(), byRules.volumeM3());
    // Rules that would give other thicknesses do not matter once a snapshot is held.
    const ThicknessRules other(ThicknessRules::defaultGalvanizedProfile(),
                               ThicknessRules::defaultGalvanizedProfile());
    const BomCalculatorService bySnapshot(t, other, std::nullopt, frozen);
    EXPECT_EQ(bySnapshot.getBomItems(46), byRules.getBomItems(46));

    // A snapshot of fewer layers than the tank prices the missing layers as no sheet at all.
    const ResolvedThicknessSnapshot shortSnapshot{0.8, 2.0, {2.0, 1.5}, 1.5, 2.0};
    const BomCalculatorService truncated(t, ThicknessRules::defaults(), std::nullopt, shortSnapshot);
    const QList<BomItem> items = truncated.getBomItems(46);
    EXPECT_EQ(items.at(2).quantity, 12);
    EXPECT_EQ(items.at(2).thicknessMm, 0);
    EXPECT_EQ(items.at(2).weightKg, 0);
    EXPECT_DOUBLE_EQ(truncated.layer1FullWeightKg(), 12 * 1.5625 * (2.0 + 1.5) * 8);
}

TEST(BomDisplayTest, QuantitiesAndWeightsAsShown)
{
    EXPECT_EQ(BomQuantityDisplay::format("en", 12.01), QStringLiteral("13"));
    EXPECT_EQ(BomQuantityDisplay::format("en", 0), QStringLiteral("0"));
    EXPECT_EQ(BomQuantityDisplay::format("tr", 2.16, std::nullopt,
                                         QStringLiteral("bom_item_tirmanma_merdiveni")),
              QStringLiteral("2,16"));
    EXPECT_EQ(BomQuantityDisplay::format("en", 1234.5, LabelTranslation::translate("bom_item_seviye_hortumu")),
              QStringLiteral("1,234.50"));

    EXPECT_EQ(TotalSheetWeightDisplay::format("en", 1234.5), QStringLiteral("1,240"));
    EXPECT_EQ(TotalSheetWeightDisplay::format("tr", 1234.5), QStringLiteral("1.240"));
    EXPECT_EQ(TotalSheetWeightDisplay::format("de", 1234.5), QStringLiteral("1.240"));
    EXPECT_EQ(TotalSheetWeightDisplay::format("de", 0), QStringLiteral("0"));
}

} // namespace
