/*
 * Assembles a complete theme value from two flags, dark and touch. light(), dark() and resolve()
 * all end in build(), which picks the colour scheme first because the typography, the header
 * titles and the selected item fill are derived from it. The typography starts from defaults, is
 * reshaped step by step in the light theme only, and then gets one letter spacing in both themes.
 * Nothing is cached here, so each call returns an independent object.
 */
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/ui_namespace.h"

namespace ui {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

VyrelColorScheme lightColors()
{
    VyrelColorScheme c;
    c.dark = false;
    // fromRgba reads the top byte as alpha, so 0x33 gives black at 51/255, or 20 %. fromRgb would
    // ignore that byte and make the barrier solid black.
    c.barrier = QColor::fromRgba(0x33000000);
    c.background = QColor::fromRgba(0xFFF0F2F5);
    c.foreground = QColor::fromRgba(0xFF1A2744);
    c.primary = QColor::fromRgba(0xFF2E4568);
    c.primaryForeground = QColor::fromRgba(kWhite);
    c.secondary = QColor::fromRgba(0xFFE8EBF0);
    c.secondaryForeground = QColor::fromRgba(0xFF1A2744);
    c.muted = QColor::fromRgba(0xFFF2F4F7);
    // Muted text, the destructive fill and the error text a little deeper than the guidelines'
    // values, which fade to 4.3 : 1 and less on the page and behind white labels.
    c.mutedForeground = QColor::fromRgba(0xFF5F6673);
    c.destructive = QColor::fromRgba(0xFFD92D20);
    c.destructiveForeground = QColor::fromRgba(kWhite);
    c.error = QColor::fromRgba(0xFFC8291D);
    c.errorForeground = QColor::fromRgba(kWhite);
    c.card = QColor::fromRgba(kWhite);
    c.border = QColor::fromRgba(0xFFD0D5DD);
    return c;
}

VyrelColorScheme darkColors()
{
    VyrelColorScheme c;
    c.dark = true;
    // Alpha 0x7A is 122/255, about 48 %, against 20 % in the light theme.
    c.barrier = QColor::fromRgba(0x7A000000);
    c.background = QColor::fromRgba(0xFF121218);
    c.foreground = QColor::fromRgba(kWhite);
    c.primary = QColor::fromRgba(0xFF3558B8);
    c.primaryForeground = QColor::fromRgba(kWhite);
    // Deep enough behind a white label; the destructive fill as in the light theme, and the error
    // text lifted to read on the page and on a card.
    c.secondary = QColor::fromRgba(0xFF6E6E78);
    c.secondaryForeground = QColor::fromRgba(kWhite);
    c.muted = QColor::fromRgba(0xFF16161E);
    c.mutedForeground = QColor::fromRgba(0xFF92A6D8);
    c.destructive = QColor::fromRgba(0xFFD92D20);
    c.destructiveForeground = QColor::fromRgba(kWhite);
    c.error = QColor::fromRgba(0xFFF97066);
    c.errorForeground = QColor::fromRgba(kWhite);
    c.card = QColor::fromRgba(0xFF1E1E28);
    c.border = QColor::fromRgba(0xFF2E2E3A);
    return c;
}

// Light theme only: muted small print, regular body, semibold titles, bold display sizes.
void applyLightHierarchy(VyrelTypography &t, const VyrelColorScheme &c)
{
    // Steps count from 1 up to and including kSteps. Only colour and weight are overwritten, so
    // the sizes that the defaults chose for touch or desktop stay as they are.
    for (int step = 1; step <= VyrelTypography::kSteps; ++step) {
        VyrelTextStyle &s = t.step(step);
        if (step <= 3) {
            s.color = c.mutedForeground;
            s.weight = 500;
        } else if (step == 4) {
            s.color = c.foreground;
            s.weight = 400;
        } else if (step <= 7) {
            s.color = c.foreground;
            s.weight = 600;
        } else {
            s.color = c.foreground;
            s.weight = 700;
        }
    }
}

// Mixes over into base channel by channel and returns an opaque colour; the alpha of both inputs
// is ignored. White over a channel of 30 at alpha 0.08 gives 255 * 0.08 + 30 * 0.92 = 48.
QColor blend(const QColor &over, qreal alpha, const QColor &base)
{
    return QColor::fromRgbF(over.redF() * alpha + base.redF() * (1 - alpha),
                            over.greenF() * alpha + base.greenF() * (1 - alpha),
                            over.blueF() * alpha + base.blueF() * (1 - alpha));
}

} // namespace

qreal KorvalineVyrelTheme::cardBorderRadius() { return 18; }
qreal KorvalineVyrelTheme::buttonBorderRadius() { return 14; }
qreal KorvalineVyrelTheme::inputBorderRadius() { return 10; }

// Decided when compiling for the target system, not by looking for a touch screen, so a desktop
// build answers false on any hardware.
bool KorvalineVyrelTheme::isTouchPlatform()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

KorvalineVyrelTheme KorvalineVyrelTheme::light(bool touch) { return build(false, touch); }
KorvalineVyrelTheme KorvalineVyrelTheme::dark(bool touch) { return build(true, touch); }

KorvalineVyrelTheme KorvalineVyrelTheme::resolve(bool isDark)
{
    return isDark ? dark(isTouchPlatform()) : light(isTouchPlatform());
}

KorvalineVyrelTheme KorvalineVyrelTheme::build(bool dark, bool touch)
{
    KorvalineVyrelTheme t;
    t.touch = touch;
    t.name = QStringLiteral("Korvaline %1 %2")
                 .arg(dark ? QStringLiteral("Dark") : QStringLiteral("Light"),
                      touch ? QStringLiteral("Touch") : QStringLiteral("Desktop"));
    t.colors = dark ? darkColors() : lightColors();

    t.typography = VyrelTypography::defaults(touch, t.colors, QStringLiteral("Inter"));
    // Has to follow the assignment of the defaults, which would otherwise replace the colours and
    // weights set here.
    if (!dark)
        applyLightHierarchy(t.typography, t.colors);
    for (int step = 1; step <= VyrelTypography::kSteps; ++step)
        t.typography.step(step).letterSpacing = -0.1;

    // The kit's scale with the fourth and the large step set to the card radius.
    t.radius = {4, 6, 8, cardBorderRadius(), cardBorderRadius(), 18, 22, 26, 100};

    t.rootHeaderTitle = VyrelTextStyle{QStringLiteral("Inter"), 24, 600, t.colors.foreground,
                                       -0.1, 1.0};
    t.nestedHeaderTitle = VyrelTextStyle{QStringLiteral("Inter"), 20, 500, t.colors.foreground,
                                         -0.1, 1.0};
    t.textFieldFill = QColor::fromRgba(dark ? 0xFF16161E : 0xFFF4F6F8);
    t.textFieldBorder = QColor::fromRgba(dark ? 0xFF2E2E3A : 0xFFD0D5DD);
    // Needs t.colors to be filled already. The result is a solid colour, so it looks the same
    // whatever lies behind the item.
    t.itemSelectedFill = blend(t.colors.foreground, dark ? 0.08 : 0.05, t.colors.card);
    t.smallControlHeight = touch ? 40 : 36;
    return t;
}

} // namespace ui
