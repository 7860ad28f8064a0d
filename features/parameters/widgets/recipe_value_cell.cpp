/*
 * Shows the value of a recipe slot as a bordered cell and reports a click on it. The constructor
 * chooses the labels from view_ once, and there is no setter, so a changed value needs a new cell.
 * Mouse handling keeps pressed_, which paintEvent() turns into a highlight, and a release inside
 * the cell after a press ends in tap().
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/recipe_value_cell.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace features::parameters {

namespace {

constexpr qreal kRadius = 12;
constexpr qreal kPressedAlpha = 0.06;

// The colour is passed as a pointer to a member of the scheme and not as a QColor, so it can be
// looked up again in whichever theme is current.
QLabel *styledLabel(const QString &text, int size, int weight, QColor VyrelColorScheme::*role)
{
    auto *label = new QLabel(text);
    VyrelThemeScope::followTheme(label, [label, size, weight] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(size).withWeight(weight).font());
    });
    VyrelThemeScope::colorLabel(label, role);
    return label;
}

// The mode of a slot on a light accent background.
QLabel *modeBadge(const QString &text)
{
    auto *badge = new QLabel(text);
    badge->setObjectName(QStringLiteral("recipeModeBadge"));
    badge->setContentsMargins(8, 2, 8, 2);
    VyrelThemeScope::followTheme(badge, [badge] {
        const QColor accent = AppUiColorConstants::accentLabelInk(VyrelThemeScope::isDark());
        const QColor fill = AppUiColorConstants::accentBadgeFill(VyrelThemeScope::isDark());
        badge->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(600).font());
        // HexArgb keeps the alpha, which the plain name() drops: half-transparent white becomes
        // #80ffffff. Qt style sheets read the first pair as alpha.
        badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; }")
                                 .arg(accent.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    });
    return badge;
}

} // namespace

RecipeValueCell::RecipeValueCell(RecipeValueView view, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , view_(std::move(view))
    , onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("recipeValueCell"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(8);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    const QString badge = badgeText();
    if (!badge.isEmpty()) {
        badge_ = modeBadge(badge);
        column->addWidget(badge_, 0, Qt::AlignLeft);
    }
    // byVolume is tested before fixedLabel, so a view with both shows its bands. badgeText() tests
    // in the same order; changing one without the other would put the wrong badge above the value.
    if (view_.byVolume) {
        for (const RecipeBandLine &line : view_.bands) {
            auto *band = new QHBoxLayout;
            band->setSpacing(8);
            auto *range = styledLabel(line.rangeLabel, 12, 400, &VyrelColorScheme::mutedForeground);
            range->setObjectName(QStringLiteral("recipeBandRange"));
            auto *value = styledLabel(line.valueLabel, 12, 700, &VyrelColorScheme::foreground);
            value->setObjectName(QStringLiteral("recipeBandValue"));
            band->addWidget(range, 1);
            band->addWidget(value, 0, Qt::AlignRight);
            column->addLayout(band);
        }
    } else if (view_.fixedLabel) {
        auto *value = styledLabel(*view_.fixedLabel, 14, 700, &VyrelColorScheme::foreground);
        value->setObjectName(QStringLiteral("recipeFixedValue"));
        column->addWidget(value);
    } else {
        auto *placeholder = styledLabel(LabelTranslation::translateTitleCase(QStringLiteral("thickness_rules_pick_placeholder")),
                                        13, 400, &VyrelColorScheme::mutedForeground);
        placeholder->setObjectName(QStringLiteral("recipePlaceholder"));
        column->addWidget(placeholder);
    }
    row->addLayout(column, 1);
    auto *expand = new AppDuziva(KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronDown), 18);
    VyrelThemeScope::followTheme(expand, [expand] { expand->setColor(VyrelThemeScope::current().colors.mutedForeground); });
    row->addWidget(expand, 0, Qt::AlignVCenter);
}

QString RecipeValueCell::badgeText() const
{
    if (view_.byVolume)
        return LabelTranslation::translateTitleCase(QStringLiteral("thickness_rules_sheet_mode_volume"));
    if (view_.fixedLabel)
        return LabelTranslation::translateTitleCase(QStringLiteral("thickness_rules_sheet_mode_fixed"));
    return {};
}

void RecipeValueCell::tap()
{
    if (onTap_)
        onTap_();
}

void RecipeValueCell::paintEvent(QPaintEvent *)
{
    const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The border is 1 wide and centred on the path, so the path is inset by half of that. For a
    // cell 100 wide it runs from 0.5 to 99.5, and the stroke covers 0 to 100 without being cut
    // off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.fillPath(shape, colors.background);
    if (pressed_) {
        QColor ink = colors.foreground;
        ink.setAlphaF(kPressedAlpha);
        p.fillPath(shape, ink);
    }
    // Drawn last, so the fills don't cover the inner half of the border.
    p.setPen(QPen(colors.border, 1));
    p.drawPath(shape);
}

void RecipeValueCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Handling the press here without passing it to QWidget keeps the event accepted, so the
    // release comes to this cell even when the pointer has left it.
    pressed_ = true;
    update();
}

void RecipeValueCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The flag is cleared whether or not the click counts, so the highlight goes away when the
    // button is released outside. tap() comes last, so no member is touched after the callback.
    const bool wasPressed = std::exchange(pressed_, false);
    update();
    if (wasPressed && rect().contains(event->position().toPoint()))
        tap();
}

} // namespace features::parameters
