/*
 * Sizes and paints a themed push button whose label can give way to a spinner or stand beside one.
 * The setters store their state and then refresh what depends on it: enabled state, text, spinner
 * position and geometry. setBusy builds on setLoading for the lone spinner and adds the variant
 * with a waiting text. sizeHint, placeSpinner and paintEvent each do the same width arithmetic, so
 * a change to a gap or an inset has to agree in all three. The spinner is a child widget, created
 * when first needed and hidden afterwards rather than deleted.
 */
#include "common/common_namespace.h"
#include "common/widgets/vyrel_button.h"

#include "common/widgets/app_circular_progress.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace common {

namespace {

constexpr qreal kDefaultContentHeight = 40;
constexpr qreal kDefaultInset = 16;
constexpr qreal kIconGap = 8;
constexpr int kSpinnerSize = 16;

// Measuring and painting both use this font. The letter spacing changes the text's width, so a
// different font in either place would shift or cut the label.
QFont labelFont()
{
    QFont f = AppFonts::atPixels(14, QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return f;
}

QColor hoverOf(const QColor &base)
{
    // The kit's hover rule: lighten by 7.5 % on dark surfaces, darken by 5 % on light ones.
    return VyrelThemeScope::isDark() ? base.lighter(108) : base.darker(105);
}

} // namespace

VyrelButton::VyrelButton(Variant variant, const QString &text, std::function<void()> onPressed,
                         QWidget *parent)
    : QAbstractButton(parent)
    , variant_(variant)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Enter presses the focused button (AppKeyboard), as Space does.
    AppKeyboard::followInput();
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Loading alone leaves the button enabled, so a press during it still arrives here and is
    // dropped.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onPressed_ && !loading_ && !busy_)
            onPressed_();
    });
    setOnPressed(std::move(onPressed));
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this, [this] {
        // A spinner given its own colour when the button became busy keeps it through a theme
        // change.
        if (spinner_ && spinnerFollowsLabel_)
            spinner_->setColor(foregroundColor());
        update();
    });
}

void VyrelButton::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    refreshEnabled();
}

void VyrelButton::refreshEnabled()
{
    setEnabled(onPressed_ && !busy_);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void VyrelButton::setLeadingIcon(std::optional<AppIconData> icon, qreal size)
{
    icon_ = std::move(icon);
    iconSize_ = size;
    updateGeometry();
    update();
}

void VyrelButton::setStyleDelta(const StyleDelta &delta)
{
    delta_ = delta;
    // Rounded up as in sizeHint, so a content height of 36.5 gives 37 in both.
    setFixedHeight(qCeil(contentHeight()));
    updateGeometry();
    update();
}

void VyrelButton::setExpanded(bool expanded)
{
    expanded_ = expanded;
    setSizePolicy(expanded ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
}

// An invalid spinnerColor leaves an existing spinner's colour as it is; only a newly created one
// starts with the label's colour.
void VyrelButton::setLoading(bool loading, const QColor &spinnerColor)
{
    loading_ = loading;
    if (loading && !spinner_) {
        spinner_ = new AppCircularProgress(kSpinnerSize, foregroundColor(), this);
    }
    if (spinner_) {
        if (spinnerColor.isValid())
            spinner_->setColor(spinnerColor);
        spinner_->setVisible(loading);
        placeSpinner();
    }
    updateGeometry();
    update();
}

// busy_ and waitingTextKey_ are set first because setLoading, relabel and placeSpinner read them
// through showsWaitingText.
void VyrelButton::setBusy(bool busy, const QString &waitingTextKey, const QColor &spinnerColor)
{
    busy_ = busy;
    waitingTextKey_ = busy ? waitingTextKey : QString();
    spinnerFollowsLabel_ = !spinnerColor.isValid();
    const QColor color = spinnerFollowsLabel_ ? foregroundColor() : spinnerColor;
    // Loading hides the label, so it is turned on only without a waiting text. With one, this call
    // hides any existing spinner and the block below shows it again.
    setLoading(busy && waitingTextKey_.isEmpty(), color);
    if (showsWaitingText()) {
        if (!spinner_)
            spinner_ = new AppCircularProgress(kSpinnerSize, color, this);
        spinner_->setColor(color);
        spinner_->show();
    }
    relabel();
    refreshEnabled();
    // relabel returns early when there is no label key, so a spinner created just above would
    // otherwise stay in the button's top left corner.
    placeSpinner();
}

void VyrelButton::setLabelKey(const QString &key)
{
    const bool following = !labelKey_.isEmpty();
    labelKey_ = key;
    // The language callback reads labelKey_ when it runs, so replacing one key with another needs
    // a new text but no second subscription.
    if (following)
        relabel();
    else
        VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

void VyrelButton::relabel()
{
    // A button given plain text has no key and keeps that text through language changes.
    if (labelKey_.isEmpty())
        return;
    setText(LabelTranslation::translate(showsWaitingText() ? waitingTextKey_ : labelKey_));
    placeSpinner();
    updateGeometry();
}

// Centres a lone spinner, or puts it before the waiting text at the spot from which paintEvent
// lays out its content. In a button 200 px wide with a 60 px text and 16 px insets, the pair takes
// 60 + 16 + 8 = 84 px, so the spinner starts at 100 - 42 = 58 and the text at 82.
void VyrelButton::placeSpinner()
{
    if (!spinner_)
        return;
    if (!showsWaitingText()) {
        spinner_->move((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2);
        return;
    }
    // Where the leading icon would stand, so spinner and text stay centred as a pair.
    const QFontMetricsF fm(labelFont());
    const qreal content =
        qMin(fm.horizontalAdvance(text()) + kSpinnerSize + kIconGap, width() - 2 * horizontalInset());
    spinner_->move(qRound(width() / 2.0 - content / 2), (height() - kSpinnerSize) / 2);
}

qreal VyrelButton::contentHeight() const
{
    return delta_.contentHeight.value_or(kDefaultContentHeight);
}

qreal VyrelButton::horizontalInset() const
{
    return delta_.horizontalInset.value_or(kDefaultInset);
}

qreal VyrelButton::radius() const
{
    return delta_.radius.value_or(KorvalineVyrelTheme::buttonBorderRadius());
}

// With default insets, a 60 px label and an 18 px icon ask for 32 + 60 + 18 + 8 = 118 px. An icon
// without text adds no gap.
QSize VyrelButton::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    qreal w = 2 * horizontalInset();
    if (loading_) {
        w += kSpinnerSize;
    } else {
        w += fm.horizontalAdvance(text());
        if (showsWaitingText())
            w += kSpinnerSize + kIconGap;
        else if (icon_)
            w += iconSize_ + (text().isEmpty() ? 0 : kIconGap);
    }
    return QSize(qCeil(w), qCeil(contentHeight()));
}

// An expanded button may shrink down to its insets, cutting its label short; others hold the full
// width of their content.
QSize VyrelButton::minimumSizeHint() const
{
    return expanded_ ? QSize(qCeil(2 * horizontalInset()), qCeil(contentHeight())) : sizeHint();
}

void VyrelButton::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VyrelButton::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void VyrelButton::resizeEvent(QResizeEvent *event)
{
    placeSpinner();
    QAbstractButton::resizeEvent(event);
}

void VyrelButton::changeEvent(QEvent *event)
{
    // Disabling a parent widget reaches the button as this event, without passing through
    // refreshEnabled, and the half-opaque look has to follow.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void VyrelButton::focusInEvent(QFocusEvent *event)
{
    // Focus gained in other ways, such as by a click, clears the flag.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason
                     || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void VyrelButton::focusOutEvent(QFocusEvent *event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

// Label, icon, the spinner's default colour and the primary variant's focus ring all take this
// colour, so an override in the style delta reaches each of them.
QColor VyrelButton::foregroundColor() const
{
    if (delta_.foreground)
        return *delta_.foreground;
    const VyrelColorScheme &c = VyrelThemeScope::current().colors;
    return variant_ == Variant::primary ? c.primaryForeground : c.foreground;
}

void VyrelButton::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const VyrelColorScheme &c = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);

    const QRectF box = QRectF(rect());
    const bool active = isEnabled() && (hovered_ || isDown());
    // A colour left invalid is not painted: an idle ghost button has no fill, and primary and
    // ghost have no border unless the style delta gives them one.
    QColor fill;
    QColor border;
    switch (variant_) {
    case Variant::primary:
        fill = active ? hoverOf(c.primary) : c.primary;
        break;
    case Variant::outline:
        fill = active ? hoverOf(c.card) : c.card;
        if (active && c.dark)
            fill = AppUiColorConstants::darkOutlineButtonHoverFill();
        border = c.border;
        break;
    case Variant::ghost:
        if (active) {
            fill = c.foreground;
            fill.setAlphaF(0.06);
        }
        break;
    }
    if (delta_.borderColor)
        border = *delta_.borderColor;
    const qreal borderWidth = delta_.borderWidth.value_or(theme.borderWidth);
    const qreal r = radius();

    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    if (fill.isValid())
        p.fillPath(shape, fill);
    if (border.isValid() && borderWidth > 0) {
        // A pen is centred on its path, so the path moves in by half the border width to keep the
        // stroke inside the button. A 1 px border with radius 8 is drawn 0.5 px in with radius
        // 7.5, which keeps the corners concentric.
        const qreal h = borderWidth / 2;
        p.setPen(QPen(border, borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(h, h, -h, -h), r - h, r - h);
    }
    // The ring marks keyboard focus only; a click shows none.
    if (hasFocus() && (keyboardFocus_ || AppKeyboard::showsFocusRing(this)) && isEnabled()) {
        // Focus outline inside the box so nothing clips it: the focus colour, or on a button
        // filled with it, the label's colour set in from the edge.
        const bool filled = variant_ == Variant::primary;
        const qreal inset = filled ? 3.5 : 1.5;
        QPen ring(filled ? foregroundColor() : AppUiColorConstants::focusRing(c.dark), theme.focusOutlineWidth);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), r - inset, r - inset);
    }

    // Leaving only here keeps the fill, border and focus ring visible while loading.
    if (loading_)
        return; // the spinner child draws itself

    const QColor fg = foregroundColor();
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const qreal textWidth = fm.horizontalAdvance(text());
    // A busy button keeps the icon's room for its spinner, which draws itself.
    const std::optional<AppIconData> icon = leadingIcon();
    const qreal iconWidth = showsWaitingText() ? kSpinnerSize + kIconGap
                            : icon             ? iconSize_ + (text().isEmpty() ? 0 : kIconGap)
                                               : 0;
    // Text and icon are centred as one block. When they don't fit between the insets the block is
    // capped, and the text gives up the missing width.
    const qreal contentWidth = qMin(textWidth + iconWidth, box.width() - 2 * horizontalInset());
    qreal x = box.center().x() - contentWidth / 2;
    if (icon) {
        AppDuziva::paint(p, QRectF(x, box.center().y() - iconSize_ / 2, iconSize_, iconSize_),
                         *icon, iconSize_, fg);
    }
    x += iconWidth;
    p.setFont(font);
    p.setPen(fg);
    const QRectF textBox(x, box.top(), contentWidth - iconWidth, box.height());
    // Taking iconWidth off again can leave slightly less than textWidth through rounding; the
    // extra half pixel keeps a label that fits from being cut.
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, textBox.width() + 0.5));
}

// Widgets that aren't a VyrelButton fail the cast and are passed over. Without a primary button no
// default is set, and a disabled primary button is still chosen.
void makePrimaryActionDefault(const QList<QWidget *> &actions, QWidget *form)
{
    for (QWidget *action : actions) {
        auto *button = qobject_cast<VyrelButton *>(action);
        if (button && button->variant() == VyrelButton::Variant::primary) {
            AppKeyboard::setDefaultButton(button, form);
            return;
        }
    }
}

} // namespace common
