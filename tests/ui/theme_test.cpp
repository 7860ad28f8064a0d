/*
 * Checks the look of the light and dark themes, from pinned colours, weights and image bytes to
 * what is measured on painted widgets. Colours go through one path: translucent ones are first
 * flattened onto their ground by `over`, then `contrastRatio` compares the luminance of the two
 * opaque results. The scroll bar tests ask the style for the geometry of a bar's parts and either
 * sample a grabbed picture there or compare positions. `ThemeConstants::applyToApplication`
 * changes state of the whole application, so it runs before the widgets under test are made. The
 * font must be loaded before a family is looked up.
 */
#include "tests/support/scaled_image_difference.h"
#include "ui/glass/app_frost_noise_cache.h"
#include "ui/glass/app_view_insets.h"
#include "ui/theme/app_brand_icon.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_list_badge_colors.h"
#include "ui/theme/app_production_stage_colors.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/app_user_badge_colors.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/theme_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>
#include <functional>
#include <vector>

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
    // The base theme keeps a primary of its own, yet its elevated button uses the kit's primary
    // 0xFF3558B8, so the two kinds of button share one fill. Changing the kit's dark primary means
    // changing that button colour too.
    EXPECT_EQ(ThemeConstants::darkTheme().primary.rgba(), 0xFF0858E6u);
    EXPECT_EQ(ThemeConstants::darkTheme().elevatedButtonBackground.rgba(), 0xFF3558B8u);
    // Steps 3 and 4 are equal here; the radius scale does not grow between them.
    EXPECT_EQ(dark.radius[3], 18);
    EXPECT_EQ(dark.radius[4], 18);
}

// The light theme is held to literal weights and colours, the dark one to the weights
// `VyrelTypography::defaults` gives for its own colours. A change of the defaults therefore passes
// for the dark theme, while a light weight that leaks into the dark theme fails wherever it
// differs from the default.
TEST(ThemeTest, OnlyTheLightThemeGetsTheTypeHierarchy)
{
    const KorvalineVyrelTheme light = KorvalineVyrelTheme::light(false);
    const KorvalineVyrelTheme dark = KorvalineVyrelTheme::dark(false);
    struct Row { int step; int lightWeight; QRgb lightColor; };
    const Row rows[] = {{1, 500, 0xFF5F6673}, {4, 400, 0xFF1A2744}, {6, 600, 0xFF1A2744},
                        {10, 700, 0xFF1A2744}};
    for (const Row &r : rows) {
        EXPECT_EQ(light.typography.step(r.step).weight, r.lightWeight) << r.step;
        EXPECT_EQ(light.typography.step(r.step).color.rgba(), r.lightColor) << r.step;
        EXPECT_EQ(dark.typography.step(r.step).weight,
                  VyrelTypography::defaults(false, dark.colors, AppFonts::family()).step(r.step).weight);
    }
    // Steps count from 1 up to and including `kSteps`. The tighter spacing belongs to both themes,
    // so it is not part of the hierarchy that sets the light one apart.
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
    // Loading comes first: a family that is not registered yet would make Qt substitute another
    // font, and the checks below would then be about the wrong one. Nothing after this means
    // anything without the font, hence the assertion.
    ASSERT_TRUE(AppFontLoader::ensureLoaded());
    QFont font(KorvalineVyrelIcons::fontFamily());
    font.setPixelSize(24);
    // A raw font answers for one physical font only. Ordinary text drawing may borrow a missing
    // character from a fallback font, which would hide the gap this test looks for.
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    // The list is kept by hand, so a code point newly used by the application is covered only once
    // it is added here.
    const char32_t appCodePoints[] = {0xE1AA, 0xF1AA, 0xE375, 0xF375, 0xE416, 0xF416, 0xE0EE,
                                      0xF0EE, 0xE40B, 0xF40B, 0xE5BB, 0xE522, 0xE3DA, 0xE3DB,
                                      0xE553, 0xE537, 0xE011, 0xE60E, 0xE5A4, 0xE547, 0xE524,
                                      0xE569, 0xE3F4, 0xE3B0, 0xE7FD};
    for (char32_t cp : appCodePoints) {
        // The application's code point is first mapped to a glyph of the installed font, and the
        // glyph's own code point is what gets looked up. The mapping may have no answer, so it is
        // asserted before it is dereferenced.
        const auto glyph = KorvalineVyrelIcons::fontGlyphFor(AppIconData::duziva(cp));
        ASSERT_TRUE(glyph.has_value()) << std::hex << uint32_t(cp);
        EXPECT_TRUE(raw.supportsCharacter(glyph->codePoint)) << std::hex << uint32_t(cp);
    }
    // The back icon already carries a code point of the icon font, so it is looked up without the
    // mapping.
    EXPECT_TRUE(raw.supportsCharacter(KorvalineVyrelIcons::backIcon().codePoint));
}

TEST(FrostNoiseTest, TileIsFixedAndFaint)
{
    // Two tiles made in the same run must agree byte for byte, which rules out a generator that
    // carries its state on from one call to the next.
    const QByteArray first = AppFrostNoiseCache::createTileBytes();
    const QByteArray second = AppFrostNoiseCache::createTileBytes();
    ASSERT_EQ(first.size(), 128 * 128 * 4);
    EXPECT_EQ(first, second);
    // Pinned: the same tile on every start, with every compiler.
    EXPECT_EQ(QCryptographicHash::hash(first, QCryptographicHash::Sha1).toHex().toStdString(),
              "d1b55f47bd09e57d8dc09f79a464fac08a16f26b");
    // The limits start the wrong way round, so the first alpha read sets both of them.
    int minAlpha = 255;
    int maxAlpha = 0;
    // Each pixel takes four bytes and the fourth is read as its alpha: bytes 3, 7, 11 and so on up
    // to 65535. The cast to `quint8` matters because `char` may be signed, and a byte of 200 would
    // then be read as -56.
    for (int i = 3; i < first.size(); i += 4) {
        minAlpha = std::min(minAlpha, int(quint8(first[i])));
        maxAlpha = std::max(maxAlpha, int(quint8(first[i])));
    }
    // Out of 255, this keeps the noise between about 4 % and 9 % opaque.
    EXPECT_GE(minAlpha, 10);
    EXPECT_LE(maxAlpha, 24);
}

// The sizes the screens show are read ready-scaled; they must still be the current icon, scaled
// the way it would have been at run time (a replaced icon with stale copies fails here).
TEST(AppBrandIconTest, ReadyScaledSizesAreTheIconScaledAndOtherSizesStillWork)
{
    // The source and the ready copies are brought to the same pixel format, so the comparison sees
    // differences in the picture and not in how the files store it.
    const QImage source = QImage(AppBrandIcon::assetPath()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(source.isNull());
    for (int pixels : {22, 28, 33, 44, 72, 90, 108, 144}) {
        SCOPED_TRACE(pixels);
        // A copy that cannot be read gives a null image of size 0 x 0, so the size assertion stops
        // the test before the pixels are compared.
        const QImage ready = QImage(AppBrandIcon::prescaledAssetPath(pixels)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(ready.size(), QSize(pixels, pixels));
        EXPECT_LE(testsupport::scaledImageDifference(ready, source), 2);
    }

    // The size asked for is in logical pixels and the pixmap's own size in device pixels: 72 at a
    // ratio of 2.0 makes 144. The ratio must be set on the pixmap as well, or it would be drawn at
    // twice its intended size.
    const QPixmap sharp = AppBrandIcon::pixmap(72, 2.0);
    EXPECT_EQ(sharp.size(), QSize(144, 144));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(AppBrandIcon::pixmap(50, 1.0).size(), QSize(50, 50)) << "a size without a ready copy";
}

namespace {

// The colour seen where `top` (with its alpha) lies over the opaque `ground`.
QColor over(const QColor &top, const QColor &ground)
{
    // Each channel is top * a + ground * (1 - a): white at 8 % over black gives 0.08 in every
    // channel. An opaque top comes back as itself, so blending a colour that is already flat does
    // no harm. The ground's alpha is ignored and the result is opaque.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)), float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

// Luminance as WCAG defines it, 0 for black and 1 for white. Alpha plays no part, so a translucent
// colour has to be blended onto its ground first.
qreal relativeLuminance(const QColor &c)
{
    // Undoes the sRGB curve before the channels are weighted: a channel of 0.5 carries only about
    // 0.214 of the light. Very dark values lie on the straight part of the curve.
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Runs from 1 for equal luminance to 21 for black and white, (1 + 0.05) / (0 + 0.05). The brighter
// colour is always put on top of the fraction, so the order of the arguments does not matter.
qreal contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Every text the theme colours, on the ground it is drawn on, reads at 4.5 : 1 or better in both
// themes (a tinted ground is taken where it lies, on the card).
TEST(ThemeTest, EveryTextColourReadsOnItsGroundInBothThemes)
{
    // Text and ground are functions of the theme instead of finished colours. One row thus serves
    // both themes, and nothing is evaluated until the loop at the end has set the theme in
    // question.
    struct Pair {
        const char *name;
        std::function<QColor(bool dark)> text;
        std::function<QColor(bool dark)> ground;
    };
    const auto kit = [](bool dark) { return KorvalineVyrelTheme::resolve(dark); };
    const auto page = [kit](bool dark) { return kit(dark).colors.background; };
    const auto card = [kit](bool dark) { return kit(dark).colors.card; };
    const auto field = [kit](bool dark) { return kit(dark).textFieldFill; };
    // Turns a member of the colour scheme into a function that reads this member from whichever
    // theme is asked for. The inner lambda copies what it needs, since it lives on in the table
    // after this call has returned.
    const auto role = [kit](QColor VyrelColorScheme::*member) {
        return [kit, member](bool dark) { return kit(dark).colors.*member; };
    };
    // Flattens a translucent tint onto the card, giving the opaque ground the text really lies on.
    const auto onCard = [card](std::function<QColor(bool)> tint) {
        return [card, tint](bool dark) { return over(tint(dark), card(dark)); };
    };
    // Splits a function that yields both badge colours into the separate text and ground functions
    // a row needs, with the background taken on the card.
    const auto badge = [onCard](std::function<AppTintedBadgeColors(bool)> colors) {
        return std::pair{std::function<QColor(bool)>([colors](bool dark) { return colors(dark).text; }),
                         std::function<QColor(bool)>(onCard([colors](bool dark) { return colors(dark).background; }))};
    };
    // A tint that lies on a card has to go through `onCard`. Given directly, it would be blended
    // over the page by the loop below and measured against the wrong ground. The name is what a
    // failure prints, so it should say where the text is seen.
    std::vector<Pair> pairs = {
        {"text on the page", role(&VyrelColorScheme::foreground), page},
        {"text on a card", role(&VyrelColorScheme::foreground), card},
        {"text in a field", role(&VyrelColorScheme::foreground), field},
        {"muted text on the page", role(&VyrelColorScheme::mutedForeground), page},
        {"muted text on a card", role(&VyrelColorScheme::mutedForeground), card},
        {"muted text in a field", role(&VyrelColorScheme::mutedForeground), field},
        {"a field's hint", [](bool dark) { return AppUiColorConstants::textHint(dark); }, field},
        {"a primary button's label", role(&VyrelColorScheme::primaryForeground), role(&VyrelColorScheme::primary)},
        {"a secondary button's label", role(&VyrelColorScheme::secondaryForeground), role(&VyrelColorScheme::secondary)},
        {"a destructive button's label", role(&VyrelColorScheme::destructiveForeground), role(&VyrelColorScheme::destructive)},
        {"an error message on a card", role(&VyrelColorScheme::error), card},
        {"an error message on the page", role(&VyrelColorScheme::error), page},
        {"an input's error", [](bool) { return AppUiColorConstants::inputError(); }, field},
        {"a destructive text button on a card", [](bool dark) { return AppUiColorConstants::destructiveInk(dark); }, card},
        {"a link on a card", [](bool dark) { return AppUiColorConstants::linkInk(dark); }, card},
        {"a link on the page", [](bool dark) { return AppUiColorConstants::linkInk(dark); }, page},
        {"the accent on the page", [](bool dark) { return AppUiColorConstants::accentInk(dark); }, page},
        {"the accent on a card", [](bool dark) { return AppUiColorConstants::accentInk(dark); }, card},
        {"a selected chip on a card", [](bool dark) { return AppUiColorConstants::accentLabelInk(dark); },
         onCard([](bool dark) { return AppUiColorConstants::accentBadgeFill(dark); })},
        {"the selected navigation entry", [](bool dark) { return AppUiColorConstants::navActiveFg(dark); }, page},
        {"the other navigation entries", [page](bool dark) { return over(AppUiColorConstants::navInactiveFg(dark), page(dark)); }, page},
        {"a status line", [](bool dark) { return AppUiColorConstants::statusText(dark); }, page},
        {"a toast", [](bool dark) { return AppUiColorConstants::snackBarText(dark); },
         [](bool dark) { return AppUiColorConstants::snackBarBackground(dark); }},
        {"a configurator caption", [](bool dark) { return AppUiColorConstants::configuratorCaption(dark); }, card},
        {"a configurator figure", [](bool dark) { return AppUiColorConstants::configuratorFigure(dark); }, card},
        {"the exchange-rate chip", [](bool dark) { return AppUiColorConstants::exchangeRateBadgeAccent(dark); },
         onCard([](bool dark) { return AppUiColorConstants::exchangeRateBadgeFill(dark); })},
        {"the price warning", [](bool dark) { return AppUiColorConstants::priceWarningInk(dark); },
         onCard([](bool dark) { return AppUiColorConstants::priceWarningFill(dark); })},
        {"the official project chip", [](bool dark) { return AppUiColorConstants::officialBadgeInk(dark); },
         onCard([](bool dark) { return AppUiColorConstants::officialBadgeFill(dark); })},
        {"a price below cost", [](bool) { return AppUiColorConstants::adjustmentAlertInk(); },
         onCard([](bool dark) { return AppUiColorConstants::adjustmentAlertFill(dark); })},
        {"a payment-type discount", [](bool) { return AppUiColorConstants::adjustmentPositiveInk(); },
         onCard([](bool dark) { return AppUiColorConstants::adjustmentPositiveFill(dark); })},
        {"the label medium of the base theme", [](bool dark) { return (dark ? ThemeConstants::darkTheme() : ThemeConstants::lightTheme()).labelMedium; },
         [](bool dark) { return (dark ? ThemeConstants::darkTheme() : ThemeConstants::lightTheme()).scaffoldBackground; }},
        {"a text button of the base theme", [](bool dark) { return (dark ? ThemeConstants::darkTheme() : ThemeConstants::lightTheme()).textButtonForeground; },
         [](bool dark) { return (dark ? ThemeConstants::darkTheme() : ThemeConstants::lightTheme()).scaffoldBackground; }},
        {"a production stage in progress", [](bool) { return AppProductionStageColors::current(); }, card},
        {"a production stage to come", [](bool) { return AppProductionStageColors::pending(); }, card},
    };
    // Functions that take just the theme flag are listed by address; those with other parameters
    // are wrapped to fit the same signature.
    const std::vector<std::pair<const char *, std::function<AppTintedBadgeColors(bool)>>> badges = {
        {"the stainless badge", [](bool dark) { return AppListBadgeColors::material(dark, true); }},
        {"the galvanised badge", [](bool dark) { return AppListBadgeColors::material(dark, false); }},
        {"the VAT badge", &AppListBadgeColors::vatExcluded},
        {"the volume badge", &AppListBadgeColors::volume},
        {"the official project badge", [](bool) { return AppListBadgeColors::officialProject(); }},
        {"the active order badge", [](bool) { return AppListBadgeColors::activeOrder(); }},
        {"the discount chip", [](bool) { return AppListBadgeColors::discountChip(); }},
        {"the margin chip", &AppListBadgeColors::marginChip},
        {"a pending discount request", &AppListBadgeColors::discountRequestPending},
        {"an accepted discount request", &AppListBadgeColors::discountRequestAccepted},
        {"a rejected discount request", &AppListBadgeColors::discountRequestRejected},
        {"a pending announcement", &AppListBadgeColors::announcementPending},
        {"a sent announcement", &AppListBadgeColors::announcementSent},
        {"a partly sent announcement", &AppListBadgeColors::announcementPartial},
        {"a failed announcement", &AppListBadgeColors::announcementFailed},
        {"an order awaiting approval", &AppListBadgeColors::orderPendingApproval},
        {"an approved order", &AppListBadgeColors::orderApproved},
        {"an order in production", &AppListBadgeColors::orderInProduction},
        {"a completed order", &AppListBadgeColors::orderCompleted},
        {"a cancelled order", &AppListBadgeColors::orderCancelled},
        {"an order on hold", &AppListBadgeColors::orderOnHold},
        {"a revised order", &AppListBadgeColors::orderRevised},
        {"an order in assembly", &AppListBadgeColors::orderAssembly},
        {"an urgent order", &AppListBadgeColors::orderPriorityUrgent},
        {"a high-priority order", &AppListBadgeColors::orderPriorityHigh},
        {"a routine order", &AppListBadgeColors::orderPriorityRoutine},
        {"a work-order number", &AppListBadgeColors::workOrderNumber},
        {"the unread pill", [](bool) { return AppListBadgeColors::unreadPill(); }},
        {"an inactive user", &AppUserBadgeColors::inactive},
    };
    for (const auto &[name, colors] : badges) {
        auto [text, ground] = badge(colors);
        pairs.push_back({name, text, ground});
    }
    // The hues are listed by hand, so a new one has to be added here to be measured. These rows
    // share one name; the two colours printed on failure tell them apart.
    for (AppUserBadgeHue hue : {AppUserBadgeHue::violet, AppUserBadgeHue::blue, AppUserBadgeHue::indigo,
                                AppUserBadgeHue::darkTeal, AppUserBadgeHue::teal, AppUserBadgeHue::amber,
                                AppUserBadgeHue::purple, AppUserBadgeHue::brown, AppUserBadgeHue::green}) {
        // Ink and tint ignore the theme, but the card under the tint does not. The same ink must
        // therefore read on a light and on a dark ground.
        pairs.push_back({"a role badge", [hue](bool) { return AppUserBadgeColors::ink(hue); },
                         onCard([hue](bool) { return AppUserBadgeColors::tint(hue); })});
    }
    // The loop follows the declared count, so an added background is measured without a change
    // here.
    for (int i = 0; i < AppUiColorConstants::profileInitialsBackgroundCount; ++i) {
        pairs.push_back({"a user's initials", [](bool) { return AppUiColorConstants::profileInitialsInk(); },
                         [i](bool) { return AppUiColorConstants::profileInitialsBackground(i); }});
    }

    for (const Pair &pair : pairs) {
        for (const bool dark : {false, true}) {
            // What follows the window's theme is asked under the theme in question.
            const VyrelThemeScope::ScopedOverride scope(KorvalineVyrelTheme::resolve(dark));
            // The order counts: the ground is flattened onto the page first, then the text onto
            // that ground. Without the second step a faded text would score too well: white at
            // half opacity on black looks like a 21 : 1 pair, but what is seen is a mid grey at
            // about 5.3 : 1.
            const QColor ground = over(pair.ground(dark), page(dark));
            const QColor text = over(pair.text(dark), ground);
            // An expectation and not an assertion, so one run reports all the failing pairs in
            // both themes.
            EXPECT_GE(contrastRatio(text, ground), 4.5)
                << pair.name << (dark ? " (dark): " : " (light): ") << text.name().toStdString() << " on "
                << ground.name().toStdString();
        }
    }
}

namespace {

// Where the application's style puts `part` of a vertical `bar`.
QRect scrollBarPart(const QScrollBar &bar, QStyle::SubControl part)
{
    // The option is filled by hand because `QScrollBar::initStyleOption` is protected. The
    // rectangle returned is in the bar's own coordinates, not its parent's.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    // Position and value are the same, as for a bar that is not being dragged.
    option.sliderPosition = bar.value();
    option.sliderValue = bar.value();
    option.upsideDown = false;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

} // namespace

// The scroll bars as the desktop draws them: the handle stands out from its track at 3 : 1,
// darker than the track in the light theme and lighter in the dark one, whatever the platform's
// style would have done.
TEST(ThemeTest, AScrollBarsHandleStandsOutFromItsTrack)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The theme is applied before the bar is made and grabbed, so the picture shows the style
        // and palette of this round.
        ThemeConstants::applyToApplication(dark);
        QScrollBar bar(Qt::Vertical);
        // The value stays at 0, which puts the handle at the top. A page of 100 in a total of 400
        // makes it roughly a quarter of the groove, leaving bare track at the bottom to sample.
        bar.setRange(0, 300);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 300);
        const QImage picture = bar.grab().toImage();
        const QRect slider = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
        const QRect groove = scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
        ASSERT_FALSE(slider.isEmpty());
        // The style answers in logical pixels while the picture is stored in device pixels. At a
        // ratio of 2, the point (5, 40) is found at pixel (10, 80).
        const qreal dpr = picture.devicePixelRatio();
        const QColor handle = picture.pixelColor((QPointF(slider.center()) * dpr).toPoint());
        // Taken in the handle's column, 4 pixels above the end of the groove, where the handle at
        // the top does not reach.
        const QColor track = picture.pixelColor((QPointF(slider.center().x(), groove.bottom() - 4) * dpr).toPoint());
        EXPECT_GE(contrastRatio(handle, track), 3.0) << handle.name().toStdString() << " on " << track.name().toStdString();
        // One comparison covers both directions: the handle must be the brighter of the two
        // exactly when the theme is dark.
        EXPECT_EQ(relativeLuminance(handle) > relativeLuminance(track), dark);
    }
    // The theme belongs to the whole application, so the light one is put back for tests that run
    // later in the same process.
    ThemeConstants::applyToApplication(false);
}

// A page's glass header lies over the top of its scroll area: the bar starts below the header
// (its arrow, its track and a handle at the top in sight), and a bar lower on the page than the
// header keeps all of its length.
TEST(ThemeTest, AScrollBarUnderAGlassHeaderStartsBelowIt)
{
    ThemeConstants::applyToApplication(false);
    // Declared before its bars, so it is destroyed after them. The bars detach themselves first,
    // and the parent never tries to delete children that live on the stack.
    QWidget body;
    body.resize(200, 400);
    // The 56 pixels at the top stand for the header. They are set on the parent, and the style has
    // to work out from each bar's place in it how much is covered.
    AppViewInsets::set(&body, QMargins(0, 56, 0, 0));
    QScrollBar covered(Qt::Vertical, &body);
    QScrollBar below(Qt::Vertical, &body);
    covered.setGeometry(0, 0, covered.sizeHint().width(), 300);
    // At 80 this bar begins below the 56 covered pixels. Both bars are 300 long, so positions
    // within them can be compared directly.
    below.setGeometry(100, 80, below.sizeHint().width(), 300);
    for (QScrollBar *bar : {&covered, &below}) {
        bar->setRange(0, 300);
        bar->setPageStep(100);
    }
    for (const QStyle::SubControl part : {QStyle::SC_ScrollBarGroove, QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarSubLine}) {
        SCOPED_TRACE(int(part));
        const QRect shown = scrollBarPart(covered, part);
        // A style may have no arrow buttons and then returns an empty rectangle, whose top says
        // nothing.
        if (shown.isEmpty())
            continue;
        // This bar sits at the very top of the body, so its own coordinates and the body's agree
        // and 56 can be used as it is.
        EXPECT_GE(shown.top(), 56);
    }
    // Leaves room for an arrow button above the groove, but fails if the header's 56 pixels were
    // taken off this bar as well.
    EXPECT_LT(scrollBarPart(below, QStyle::SC_ScrollBarGroove).top(), 24);
    // Only its top moves: the rest of the bar stays where the platform puts it.
    EXPECT_EQ(scrollBarPart(covered, QStyle::SC_ScrollBarGroove).bottom(), scrollBarPart(below, QStyle::SC_ScrollBarGroove).bottom());
}

// A desktop's platform theme gives the toolkit's classes fonts of their own (a label, a field);
// the application's typeface reaches them all the same, so a label without a font of its own is
// not drawn in the desktop's face.
TEST(ThemeTest, TheApplicationsTypefaceReplacesThePlatformsFontsPerClass)
{
    ASSERT_TRUE(AppFontLoader::ensureLoaded());
    const QFont desktops(QStringLiteral("DejaVu Serif"), 11);
    // A font set for a class wins over the application's general font for widgets of that class.
    // Replacing the general font alone would leave these three as they are.
    for (const char *className : {"QLabel", "QLineEdit", "QPushButton"})
        QApplication::setFont(desktops, className);
    // Has to follow the fonts set per class, since overriding them is what is tested.
    ThemeConstants::applyToApplication(false);
    QLabel label(QStringLiteral("Card, 6 instalments"));
    QLineEdit field;
    QPushButton button(QStringLiteral("Save"));
    // The list's type is spelled out because the three pointers have different types and none
    // could be deduced.
    for (const QWidget *widget : std::initializer_list<const QWidget *>{&label, &field, &button}) {
        EXPECT_EQ(widget->font().family(), AppFonts::family()) << widget->metaObject()->className();
        // `font()` gives the family that was asked for, `QFontInfo` the one actually found. Only
        // the second check notices a typeface that is named but replaced by a fallback.
        EXPECT_EQ(QFontInfo(widget->font()).family(), AppFonts::family()) << widget->metaObject()->className();
    }
}
