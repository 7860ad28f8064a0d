#include "tests/support/scaled_image_difference.h"
#include "ui/glass/app_frost_noise_cache.h"
#include "ui/theme/app_brand_icon.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/theme_constants.h"

#include <QCryptographicHash>
#include <QFontMetrics>
#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace ui;

TEST(ThemeTest, DesktopThemesAndTheirDistinctPrimaries)
{
    const KorvalineVyrelTheme dark = KorvalineVyrelTheme::resolve(true);
    const KorvalineVyrelTheme light = KorvalineVyrelTheme::resolve(false);
    EXPECT_EQ(dark.name, "Korvaline Dark Desktop");
    EXPECT_EQ(light.name, "Korvaline Light Desktop");
    // Kit and base theme primaries differ on purpose.
    EXPECT_EQ(light.colors.primary.rgba(), 0xFF2E4568u);
    EXPECT_EQ(dark.colors.primary.rgba(), 0xFF3558B8u);
    EXPECT_EQ(ThemeConstants::darkTheme().primary.rgba(), 0xFF0858E6u);
    EXPECT_EQ(ThemeConstants::darkTheme().elevatedButtonBackground.rgba(), 0xFF3558B8u);
    EXPECT_EQ(dark.radius[3], 18);
    EXPECT_EQ(dark.radius[4], 18);
}

TEST(ThemeTest, OnlyTheLightThemeGetsTheTypeHierarchy)
{
    const KorvalineVyrelTheme light = KorvalineVyrelTheme::light(false);
    const KorvalineVyrelTheme dark = KorvalineVyrelTheme::dark(false);
    struct Row { int step; int lightWeight; QRgb lightColor; };
    const Row rows[] = {{1, 500, 0xFF6B7280}, {4, 400, 0xFF1A2744}, {6, 600, 0xFF1A2744},
                        {10, 700, 0xFF1A2744}};
    for (const Row &r : rows) {
        EXPECT_EQ(light.typography.step(r.step).weight, r.lightWeight) << r.step;
        EXPECT_EQ(light.typography.step(r.step).color.rgba(), r.lightColor) << r.step;
        EXPECT_EQ(dark.typography.step(r.step).weight,
                  VyrelTypography::defaults(false, dark.colors, AppFonts::family()).step(r.step).weight);
    }
    for (int step = 1; step <= VyrelTypography::kSteps; ++step) {
        EXPECT_DOUBLE_EQ(light.typography.step(step).letterSpacing, -0.1);
        EXPECT_DOUBLE_EQ(dark.typography.step(step).letterSpacing, -0.1);
    }
    // A selected item in the dark theme is white at 8 % over the card colour.
    EXPECT_GT(dark.itemSelectedFill.lightness(), dark.colors.card.lightness());
}

// Every code point the application draws must exist in the installed icon font, or the screen
// shows an empty box where the icon should be.
TEST(ThemeTest, EveryMappedGlyphExistsInTheIconFont)
{
    ASSERT_TRUE(AppFontLoader::ensureLoaded());
    QFont font(KorvalineVyrelIcons::fontFamily());
    font.setPixelSize(24);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    const char32_t appCodePoints[] = {0xE1AA, 0xF1AA, 0xE375, 0xF375, 0xE416, 0xF416, 0xE0EE,
                                      0xF0EE, 0xE40B, 0xF40B, 0xE5BB, 0xE522, 0xE3DA, 0xE3DB,
                                      0xE553, 0xE537, 0xE011, 0xE60E, 0xE5A4, 0xE547, 0xE524,
                                      0xE569, 0xE3F4, 0xE3B0, 0xE7FD};
    for (char32_t cp : appCodePoints) {
        const auto glyph = KorvalineVyrelIcons::fontGlyphFor(AppIconData::duziva(cp));
        ASSERT_TRUE(glyph.has_value()) << std::hex << uint32_t(cp);
        EXPECT_TRUE(raw.supportsCharacter(glyph->codePoint)) << std::hex << uint32_t(cp);
    }
    EXPECT_TRUE(raw.supportsCharacter(KorvalineVyrelIcons::backIcon().codePoint));
}

TEST(FrostNoiseTest, TileIsFixedAndFaint)
{
    const QByteArray first = AppFrostNoiseCache::createTileBytes();
    const QByteArray second = AppFrostNoiseCache::createTileBytes();
    ASSERT_EQ(first.size(), 128 * 128 * 4);
    EXPECT_EQ(first, second);
    // Pinned: the same tile on every start, with every compiler.
    EXPECT_EQ(QCryptographicHash::hash(first, QCryptographicHash::Sha1).toHex().toStdString(),
              "d1b55f47bd09e57d8dc09f79a464fac08a16f26b");
    int minAlpha = 255;
    int maxAlpha = 0;
    for (int i = 3; i < first.size(); i += 4) {
        minAlpha = std::min(minAlpha, int(quint8(first[i])));
        maxAlpha = std::max(maxAlpha, int(quint8(first[i])));
    }
    EXPECT_GE(minAlpha, 10);
    EXPECT_LE(maxAlpha, 24);
}

// The sizes the screens show are read ready-scaled; they must still be the current icon, scaled
// the way it would have been at run time (a replaced icon with stale copies fails here).
TEST(AppBrandIconTest, ReadyScaledSizesAreTheIconScaledAndOtherSizesStillWork)
{
    const QImage source = QImage(AppBrandIcon::assetPath()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(source.isNull());
    for (int pixels : {22, 28, 33, 44, 72, 90, 108, 144}) {
        SCOPED_TRACE(pixels);
        const QImage ready = QImage(AppBrandIcon::prescaledAssetPath(pixels)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(ready.size(), QSize(pixels, pixels));
        EXPECT_LE(testsupport::scaledImageDifference(ready, source), 2);
    }

    const QPixmap sharp = AppBrandIcon::pixmap(72, 2.0);
    EXPECT_EQ(sharp.size(), QSize(144, 144));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(AppBrandIcon::pixmap(50, 1.0).size(), QSize(50, 50)) << "a size without a ready copy";
}
