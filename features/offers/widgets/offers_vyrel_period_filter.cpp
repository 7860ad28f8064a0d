/*
 * Paints a button by hand (rounded box, two icons, one line of text) and opens the sheet of
 * periods when clicked. The click passes current_ and onChanged_ to the sheet and changes nothing
 * here: the label moves on only when setFilter brings in the new period. The size hints and
 * paintEvent build on the same inset, icon and gap constants, so a change to one of these has to
 * suit both measuring and drawing.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offers_vyrel_period_filter.h"

#include "common/dashboard/list_filter_constants.h"
#include "common/widgets/app_vyrel_compact_control_style.h"
#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "core/localization/label_translation.h"
#include "features/offers/widgets/offers_vyrel_period_filter_sheet.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace features::offers {

namespace {

constexpr char32_t kFilterGlyph = 0xE152;
constexpr qreal kIconSize = 18;
constexpr qreal kInset = 12;
constexpr qreal kGap = 8;

// Shared by sizeHint and paintEvent: measuring with one font and drawing with another could elide
// a label that was given its full width.
QFont labelFont()
{
    const VyrelTextStyle base = VyrelThemeScope::current().typography.step(4).withWeight(500);
    return ListFilterConstants::triggerLabelTextStyle(base).font();
}

} // namespace

OffersVyrelPeriodFilter::OffersVyrelPeriodFilter(OfferListPeriodFilter current, OnChanged onChanged,
                                                 QWidget *parent)
    : QAbstractButton(parent)
    , current_(current)
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("offersPeriodFilter"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(qRound(appVyrelToolbarControlHeight() - 4));
    connect(this, &QAbstractButton::clicked, this, &OffersVyrelPeriodFilter::openSheet);
    // label() translates at the moment of the call, so the stored text and accessible name would
    // stay in the old language unless they are set again here.
    VyrelThemeScope::followLanguage(this, [this] {
        setAccessibleName(LabelTranslation::translate(QStringLiteral("list_filter_label")));
        setText(label());
        update();
    });
}

QString OffersVyrelPeriodFilter::label() const
{
    return LabelTranslation::translate(QString::fromLatin1(OfferListPeriodFilterStorage::labelKey(current_)));
}

// Does not call onChanged_, so the owner can hand a chosen period back to the button without
// setting off another change.
void OffersVyrelPeriodFilter::setFilter(OfferListPeriodFilter filter)
{
    if (filter == current_)
        return;
    current_ = filter;
    setText(label());
    update();
}

void OffersVyrelPeriodFilter::openSheet()
{
    showOffersVyrelPeriodFilterSheet(this, current_, onChanged_);
}

QSize OffersVyrelPeriodFilter::sizeHint() const
{
    const QFontMetrics m(labelFont());
    // Each icon counts with its gap, so the width is 2 * 12 + 2 * (18 + 8) = 76 pixels plus the
    // label.
    return QSize(qRound(2 * kInset + 2 * (kIconSize + kGap) + m.horizontalAdvance(label())),
                 qRound(appVyrelToolbarControlHeight() - 4));
}

QSize OffersVyrelPeriodFilter::minimumSizeHint() const
{
    // Leaves 24 pixels for the label, 100 in all; paintEvent elides what does not fit.
    return QSize(qRound(2 * kInset + 2 * (kIconSize + kGap) + 24), sizeHint().height());
}

void OffersVyrelPeriodFilter::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OffersVyrelPeriodFilter::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void OffersVyrelPeriodFilter::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const VyrelColorScheme &c = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const qreal r = AppVyrelCompactControlStyle::borderRadius;
    const qreal half = theme.borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    p.fillPath(shape, c.card);
    // The tint is laid over the card colour, not in place of it, and a press wins over hovering.
    if (hovered_ || isDown())
        p.fillPath(shape, isDown() ? AppVyrelItemRippleConstants::splashColor(c.foreground)
                                   : AppVyrelItemRippleConstants::hoverColor(c.foreground));
    p.setPen(QPen(hasFocus() ? c.primary : c.border, theme.borderWidth));
    p.setBrush(Qt::NoBrush);
    // A pen draws half its width to each side of the path, so the outline moves in by half a
    // border to stay inside the widget; the radius shrinks equally to keep the corners parallel to
    // the filled shape.
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), r - half, r - half);

    const qreal cy = box.center().y();
    AppDuziva::paint(p, QRectF(kInset, cy - kIconSize / 2, kIconSize, kIconSize),
                     AppIconData::duziva(kFilterGlyph), kIconSize, c.mutedForeground);
    AppDuziva::paint(p, QRectF(box.width() - kInset - kIconSize, cy - kIconSize / 2, kIconSize, kIconSize),
                     KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronDown), kIconSize,
                     c.mutedForeground);
    const QFont font = labelFont();
    p.setFont(font);
    p.setPen(c.foreground);
    // The space is taken off both sides, for the icon at each end: a 200 pixel wide button leaves
    // the text 124 pixels, from 38 to 162.
    const QRectF textBox(kInset + kIconSize + kGap, 0, box.width() - 2 * (kInset + kIconSize + kGap),
                         box.height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(label(), Qt::ElideRight, qFloor(textBox.width())));
}

} // namespace features::offers
