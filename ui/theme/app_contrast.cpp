#include "ui/theme/app_contrast.h"
#include "ui/ui_namespace.h"

#include <cmath>

namespace ui {

QColor AppContrast::over(const QColor &top, const QColor &ground)
{
    const qreal a = top.alphaF();
    const auto mix = [a](int t, int g) { return int(std::lround(t * a + g * (1 - a))); };
    return QColor(mix(top.red(), ground.red()), mix(top.green(), ground.green()), mix(top.blue(), ground.blue()));
}

qreal AppContrast::relativeLuminance(const QColor &color)
{
    const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

qreal AppContrast::ratio(const QColor &a, const QColor &b)
{
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor AppContrast::legible(const QColor &ink, const QColor &ground, qreal minimum)
{
    const QColor base = ground.alpha() == 255 ? ground : over(ground, Qt::white);
    QColor seen = over(ink, base);
    if (ratio(seen, base) >= minimum)
        return seen;
    // Away from the ground: darker on a light ground, lighter on a dark one, in steps of one
    // lightness unit, keeping the hue and the saturation.
    const bool darken = relativeLuminance(base) > 0.18;
    // A hair above the minimum, so the colour as composed on screen never lands just under it.
    const qreal target = minimum + 0.02;
    float h = 0, s = 0, l = 0;
    seen.getHslF(&h, &s, &l);
    for (int step = 0; step < 100; ++step) {
        l = darken ? std::max(0.0f, l - 0.01f) : std::min(1.0f, l + 0.01f);
        // Judged as it will be drawn, in whole 8-bit channels.
        const QColor candidate = QColor(QColor::fromHslF(h, s, l).rgb());
        if (ratio(candidate, base) >= target)
            return candidate;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace ui
