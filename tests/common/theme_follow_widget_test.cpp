/*
 * Checks that shared dashboard widgets pick up a new theme or language while they stay alive. The
 * theme test builds each widget once, switches the single VyrelThemeScope from light to dark and
 * back, and samples a painted pixel or a label's palette after each switch. The language test does
 * the same through AppSettings and compares captions with the translations. Both work on
 * process-wide state, so the theme is saved first and put back, and the language loop ends on the
 * language it began with.
 */
#include "common/dashboard/dashboard_empty_state.h"
#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"
#include "common/lists/gradient_skeleton_block.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace common;

namespace {

// The colour at `at` of what `widget` paints.
QColor pixel(QWidget *widget, QPoint at)
{
    // grab() renders the widget into a pixmap at its current size, so the point must lie inside
    // that size. The factories below resize their widgets for this reason.
    return widget->grab().toImage().pixelColor(at);
}

// The text colour of the last label inside `widget`.
QColor labelInk(QWidget *widget)
{
    // The widget must contain at least one label, because last() needs a non-empty list. The ink
    // is read from the palette, which avoids depending on how glyphs are drawn.
    return widget->findChildren<QLabel *>().last()->palette().color(QPalette::WindowText);
}

// Widgets of the shared kit follow a theme switch at run time: the same widget, without being
// rebuilt, shows the colours of the theme now in force.
TEST(CommonWidgetsTheme, FollowASwitchWithoutBeingRebuilt)
{
    // A case pairs a factory with a sampler and the colour expected under each theme. A further
    // widget needs only a new row, provided its two colours differ.
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
        std::function<QColor(QWidget *)> sample;
        QColor light;
        QColor dark;
    };
    const VyrelColorScheme lightColors = KorvalineVyrelTheme::resolve(false).colors;
    const VyrelColorScheme darkColors = KorvalineVyrelTheme::resolve(true).colors;
    const Case cases[] = {
        {"list card fill",
         [] {
             auto *card = new DashboardListCard(new QWidget, {}, QMargins(), std::nullopt, false);
             card->resize(120, 60);
             return card;
         },
         [](QWidget *w) { return pixel(w, QPoint(60, 30)); }, lightColors.card, darkColors.card},
        {"skeleton block base",
         [] {
             auto *block = new GradientSkeletonBlock(120, 20, 0);
             block->resize(120, 20);
             return block;
         },
         // Far right of the block, away from the sheen at the start of its sweep.
         [](QWidget *w) { return pixel(w, QPoint(110, 10)); },
         AppUiColorConstants::skeletonBase(false), AppUiColorConstants::skeletonBase(true)},
        {"section header caption",
         [] {
             DashboardSectionHeader::Options options;
             options.titleKey = QStringLiteral("scroll_to_top");
             return new DashboardSectionHeader(options);
         },
         labelInk, lightColors.mutedForeground, darkColors.mutedForeground},
        {"empty state message",
         [] {
             return new DashboardEmptyState(
                 KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::check),
                 QStringLiteral("scroll_to_top"), QStringLiteral("scroll_to_top"));
         },
         labelInk, lightColors.mutedForeground, darkColors.mutedForeground},
    };
    VyrelThemeScope &scope = VyrelThemeScope::instance();
    // This is a copy, not a reference, so it keeps the starting theme while the scope is changed
    // below.
    const KorvalineVyrelTheme before = VyrelThemeScope::current();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With equal colours a widget that ignored the switch would pass unnoticed.
        ASSERT_NE(c.light.rgba(), c.dark.rgba());
        scope.setTheme(KorvalineVyrelTheme::resolve(false));
        // The widget is built under the light theme and has no parent. The unique_ptr deletes it
        // at the end of the round, before the next case is built.
        std::unique_ptr<QWidget> widget(c.make());
        // Comparing rgba() reduces both colours to 8 bits per channel. A QColor read from an image
        // may otherwise differ in format or precision from the one in the theme.
        EXPECT_EQ(c.sample(widget.get()).rgba(), c.light.rgba());
        scope.setTheme(KorvalineVyrelTheme::resolve(true));
        EXPECT_EQ(c.sample(widget.get()).rgba(), c.dark.rgba());
        scope.setTheme(KorvalineVyrelTheme::resolve(false));
        // Going back to light shows that the widget follows every switch, not just the first one
        // after it was built.
        EXPECT_EQ(c.sample(widget.get()).rgba(), c.light.rgba());
    }
    scope.setTheme(before);
}

// The captions of the shared kit follow a language switch without being rebuilt.
TEST(CommonWidgetsTheme, CaptionsFollowALanguageSwitch)
{
    AppSettings &settings = AppSettings::instance();
    settings.setLocale(QStringLiteral("en"));
    DashboardSectionHeader::Options options;
    options.titleKey = QStringLiteral("configurator_section_thickness");
    // Both widgets are created once, under English, and are reused for every language in the loop.
    DashboardSectionHeader header(options);
    DashboardEmptyState empty(KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::check),
                              QStringLiteral("configurator_section_thickness"),
                              QStringLiteral("scroll_to_top"));
    // The label texts are collected afresh at each call, so a check sees what the labels hold
    // after the latest switch.
    auto texts = [&empty] {
        QStringList all;
        for (QLabel *label : empty.findChildren<QLabel *>())
            all << label->text();
        return all;
    };
    // English comes last, so that all three rounds are real changes: en to tr, tr to de, de to en.
    for (const char *language : {"tr", "de", "en"}) {
        SCOPED_TRACE(language);
        settings.setLocale(QString::fromLatin1(language));
        // The header shows its caption in capitals, so it is compared with the upper-cased
        // translation.
        EXPECT_EQ(header.titleText(), LabelTranslation::translateUpper(options.titleKey));
        EXPECT_TRUE(texts().contains(LabelTranslation::translate(QStringLiteral("scroll_to_top"))));
    }
    // If the key read the same in English and Turkish, a header that never changed could pass the
    // Turkish round.
    ASSERT_NE(LabelTranslation::translate(options.titleKey, QStringLiteral("en")),
              LabelTranslation::translate(options.titleKey, QStringLiteral("tr")));
}

} // namespace
