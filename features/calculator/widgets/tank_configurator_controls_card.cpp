/*
 * Builds the controls that shape the tank and ties each of them to the shared configurator
 * controller. A press calls the controller and does not change the widget by itself; the
 * controller's change signals lead back to a refresh that reads the current values and updates
 * texts, checked states and selections. The dimension counters also listen to the module sizes in
 * the settings, and translated texts are renewed on a language change. Most of the painting is
 * done by hand, with colours read at paint time and texts shaped ahead of it, so that a repaint
 * stays cheap.
 */
#include "features/calculator/widgets/tank_configurator_controls_card.h"

#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_keyboard_button.h"
#include "common/widgets/app_press_scale.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/dimension_counter_summary.h"
#include "features/calculator/widgets/configurator_text.h"
#include "features/calculator/widgets/tc_dashboard_panel.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include "core/startup/hook_audit.h"

namespace features::calculator {

namespace {

using Axis = TankConfiguratorController::DimensionAxis;

constexpr int kButtonSize = 36;
constexpr qreal kButtonRadius = 10;
constexpr int kGap = 8;
// Below this width the two option panels stand one above the other.
constexpr int kSideBySideMinWidth = 360;

// Returns a reference into the current theme. The painting code calls it afresh each time instead
// of keeping the result, so a repaint after a theme change picks up the new colours.
const VyrelColorScheme &colors()
{
    return VyrelThemeScope::current().colors;
}

QString language()
{
    return LabelTranslation::currentLanguage();
}

// An untranslated identifier, used as the stem of object names such as lengthCounter and
// lengthMinusButton. It has to stay independent of the language; the visible text comes from
// axisLabelKey().
QString axisName(Axis axis)
{
    switch (axis) {
    case Axis::length: return QStringLiteral("length");
    case Axis::width: return QStringLiteral("width");
    case Axis::height: return QStringLiteral("height");
    }
    return {};
}

QString axisLabelKey(Axis axis)
{
    switch (axis) {
    case Axis::length: return QStringLiteral("dim_length");
    case Axis::width: return QStringLiteral("dim_width");
    case Axis::height: return QStringLiteral("dim_height");
    }
    return {};
}

// Reads the whole-module count from the controller on each call; nothing is cached here. The value
// after the switch only serves an axis outside the enumeration.
int wholeOf(Axis axis)
{
    const TankConfiguratorController &c = tankConfigController();
    switch (axis) {
    case Axis::length: return c.aFull();
    case Axis::width: return c.bFull();
    case Axis::height: return c.hFull();
    }
    return 0;
}

bool halfOf(Axis axis)
{
    const TankConfiguratorController &c = tankConfigController();
    switch (axis) {
    case Axis::length: return c.aHalf();
    case Axis::width: return c.bHalf();
    case Axis::height: return c.hHalf();
    }
    return false;
}

// Calls `onChange` whenever the axis' whole count or half flag changes, for as long as
// `context` lives.
void followAxis(Axis axis, QObject *context, const std::function<void()> &onChange)
{
    TankConfiguratorController *c = &tankConfigController();
    using C = TankConfiguratorController;
    switch (axis) {
    case Axis::length:
        QObject::connect(c, &C::aFullChanged, context, onChange);
        QObject::connect(c, &C::aHalfChanged, context, onChange);
        break;
    case Axis::width:
        QObject::connect(c, &C::bFullChanged, context, onChange);
        QObject::connect(c, &C::bHalfChanged, context, onChange);
        break;
    case Axis::height:
        QObject::connect(c, &C::hFullChanged, context, onChange);
        QObject::connect(c, &C::hHalfChanged, context, onChange);
        break;
    }
}

// A divider that can be thinner than its widget. A horizontal line gets a fixed height of 1 and
// takes its width from the layout, ignoring `length`; a vertical one is fixed in both directions,
// so it needs a `length` above zero to be seen.
QWidget *hairline(qreal thickness, Qt::Orientation orientation, int length = 0)
{
    class Line : public QWidget {
    public:
        Line(qreal thickness, Qt::Orientation orientation)
            : thickness_(thickness)
            , orientation_(orientation)
        {
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            // The colour is looked up on each paint, so a switch between light and dark needs only
            // a repaint. The strip is centred across the widget: with a thickness of 0.5 in a
            // height of 1 it starts at 0.25.
            const QColor color = AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark());
            if (orientation_ == Qt::Horizontal)
                p.fillRect(QRectF(0, (height() - thickness_) / 2, width(), thickness_), color);
            else
                p.fillRect(QRectF((width() - thickness_) / 2, 0, thickness_, height()), color);
        }

    private:
        qreal thickness_;
        Qt::Orientation orientation_;
    };
    auto *line = new Line(thickness, orientation);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedSize(qCeil(thickness), length);
    return line;
}

// The round-cornered plus and minus buttons of a counter; the glyph is drawn, not a font's.
class CounterButton : public AppKeyboardButton {
public:
    explicit CounterButton(bool plus)
        : plus_(plus)
    {
        setFixedSize(kButtonSize, kButtonSize);
        // Tab focus only: a mouse press does not take the focus, so clicking does not by itself
        // turn the border to the accent colour that marks keyboard focus.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel puts the middle of the 1 px pen on pixel centres, so the
        // border stays sharp and is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(hasFocus() ? AppUiColorConstants::accentInk(VyrelThemeScope::isDark()) : colors().border, 1));
        p.setBrush(colors().card);
        p.drawRoundedRect(box, kButtonRadius, kButtonRadius);

        // An 18 px square in the middle; each arm reaches half its side less 2.5 from the centre.
        const QRectF glyph(QPointF(0, 0), QSizeF(18, 18));
        // QRect::center() works in whole pixels and gives 17 for a side of 36, so the glyph is
        // centred on 17.5 in both directions.
        const QPointF centre = rect().center() + QPointF(0.5, 0.5);
        // 18 / 2 - 2.5 = 6.5, so a stroke runs from 11 to 24, and the round caps add half the pen
        // width at either end.
        const qreal arm = std::min(glyph.width(), glyph.height()) / 2 - 2.5;
        QPen stroke(colors().foreground, 1.75);
        stroke.setCapStyle(Qt::RoundCap);
        p.setPen(stroke);
        p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
        if (plus_)
            p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    }

private:
    bool plus_;
};

// The switch for the extra half module. It is checkable so that it can show the state, but a press
// leaves the state alone: DimensionCounter::refresh() sets it from the controller.
class HalfButton : public AppKeyboardButton {
public:
    HalfButton()
    {
        setMinimumHeight(kButtonSize);
        setFocusPolicy(Qt::TabFocus);
        setCheckable(true);
        VyrelThemeScope::followLanguage(this, [this] {
            setText(LabelTranslation::translate(QStringLiteral("half_module_button")));
            updateGeometry();
        });
    }

    // Fits the translated text with 20 px to spare and never gets narrower than the square
    // buttons: a text 31.2 px wide gives 32 + 20 = 52, one of 12 px gives 36. It measures with the
    // font at the time of the call, so the font the counter sets after construction counts.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(qMax(kButtonSize, qCeil(metrics.horizontalAdvance(text())) + 20), kButtonSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor accent = colors().primary;
        if (isChecked()) {
            p.setPen(QPen(accent, 1));
            p.setBrush(accent);
        } else {
            p.setPen(QPen(hasFocus() ? AppUiColorConstants::accentInk(VyrelThemeScope::isDark()) : colors().border, 1));
            p.setBrush(colors().card);
        }
        p.drawRoundedRect(box, kButtonRadius, kButtonRadius);
        p.setFont(font());
        p.setPen(isChecked() ? colors().primaryForeground : colors().foreground);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

    // The state is the controller's: a click reports, the counter decides.
    void nextCheckState() override {}
};

// The axis name and, beside or under it, the size in modules and metres; shrunk, never
// enlarged, when even two lines are too wide.
class CounterLabel : public QWidget {
public:
    CounterLabel()
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kButtonSize);
    }

    // Shapes both texts with the same styles whose metrics paintEvent() later reads from the
    // shaped lines, so measuring and drawing agree. The accessible name joins the two texts, since
    // nothing in this painted widget is a text a screen reader could find.
    void setTexts(const QString &label, const QString &summary)
    {
        if (label == label_.text() && summary == summary_.text())
            return;
        // Shaped once per text: the axis name is drawn again unchanged on every press.
        label_.set(label, labelStyle().font());
        summary_.set(summary, summaryStyle().font());
        setAccessibleName(label + QLatin1Char(' ') + summary);
        update();
    }

    // The two texts share one line when both fit beside each other with room to spare.
    static bool usesSingleLine(qreal labelWidth, qreal summaryWidth, qreal available)
    {
        return labelWidth + kGap + summaryWidth <= available - 4;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        backdrop_.paint(this, p);
        // The same 4 px reserve as in usesSingleLine(). Leaving when nothing remains keeps the
        // scale below from becoming zero or negative.
        const qreal available = width() - 4;
        if (available <= 0)
            return;
        const QFontMetricsF labelMetrics(label_.font());
        const QFontMetricsF summaryMetrics(summary_.font());
        const qreal lw = label_.width();
        const qreal sw = summary_.width();
        // The full width is passed here, not `available`, because the reserve would otherwise be
        // taken off twice.
        const bool oneLine = usesSingleLine(lw, sw, width());
        const qreal blockWidth = oneLine ? lw + kGap + sw : std::max(lw, sw);
        const qreal blockHeight = oneLine ? std::max(labelMetrics.height(), summaryMetrics.height())
                                          : labelMetrics.height() + 2 + summaryMetrics.height();
        // A single line has already been found to fit, so only the stacked form shrinks. If the
        // wider text is 120 px and the widget 100, 96 / 120 gives a scale of 0.8; a block narrower
        // than the space keeps 1.0.
        const qreal scale = std::min(1.0, available / blockWidth);

        p.setRenderHint(QPainter::TextAntialiasing);
        // Moved before scaling, so the offset counts in widget pixels. It uses the scaled height
        // to centre the block as it will appear; with the two calls swapped the offset would
        // shrink too.
        p.translate(0, (height() - blockHeight * scale) / 2);
        p.scale(scale, scale);
        p.setPen(colors().foreground);
        if (oneLine) {
            // The larger ascent serves both texts, so the two font sizes stand on a common
            // baseline.
            const qreal baseline = std::max(labelMetrics.ascent(), summaryMetrics.ascent());
            label_.draw(p, QPointF(0, baseline));
            p.setPen(colors().mutedForeground);
            summary_.draw(p, QPointF(lw + kGap, baseline));
        } else {
            label_.draw(p, QPointF(0, labelMetrics.ascent()));
            p.setPen(colors().mutedForeground);
            summary_.draw(p, QPointF(0, labelMetrics.height() + 2 + summaryMetrics.ascent()));
        }
    }

private:
    static VyrelTextStyle labelStyle()
    {
        VyrelTextStyle s;
        s.pixelSize = 13;
        s.weight = 400;
        return s;
    }
    static VyrelTextStyle summaryStyle()
    {
        VyrelTextStyle s;
        s.pixelSize = 11;
        s.weight = 200;
        return s;
    }

    ShapedLine label_;
    ShapedLine summary_;
    CardBackdrop backdrop_;
};

// One axis: its name and size at the left, minus, the whole count, plus and the half button
// at the right. The controller keeps the axis in range; the buttons are never disabled.
class DimensionCounter : public QWidget {
public:
    // Lays out the row and subscribes to what it shows. The label alone has a stretch, so it
    // absorbs the spare width while the buttons and the count keep their sizes at the right end,
    // lined up from one axis to the next.
    explicit DimensionCounter(Axis axis)
        : axis_(axis)
    {
        const QString name = axisName(axis);
        setObjectName(name + QStringLiteral("Counter"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(0);
        label_ = new CounterLabel;
        label_->setObjectName(name + QStringLiteral("Label"));
        row->addWidget(label_, 1);
        row->addSpacing(6);

        TankConfiguratorController *c = &tankConfigController();
        row->addWidget(pressable(new CounterButton(false), name + QStringLiteral("Minus"),
                                 [c, axis] { c->decrementDimension(axis); }));
        VyrelTextStyle countStyle;
        countStyle.pixelSize = 16;
        countStyle.weight = 500;
        // Fixed to the width of a button and shrunk on overflow, so a count with more digits does
        // not push the plus and minus buttons around.
        count_ = new ConfiguratorLineText(countStyle, [] { return colors().foreground; }, Qt::AlignCenter,
                                          ConfiguratorLineText::Overflow::shrink);
        count_->setObjectName(name + QStringLiteral("Count"));
        count_->setFixedWidth(kButtonSize);
        row->addWidget(count_);
        row->addWidget(pressable(new CounterButton(true), name + QStringLiteral("Plus"),
                                 [c, axis] { c->incrementDimension(axis); }));
        row->addSpacing(kGap);
        row->addWidget(hairline(1, Qt::Vertical, kButtonSize));
        row->addSpacing(kGap);
        half_ = new HalfButton;
        VyrelTextStyle halfStyle;
        halfStyle.pixelSize = 12;
        halfStyle.weight = 600;
        half_->setFont(halfStyle.font());
        row->addWidget(pressable(half_, name + QStringLiteral("Half"), [c, axis] { c->toggleHalfModule(axis); }));

        // The subscriptions come after the children are built, because refresh() uses label_,
        // count_ and half_ without testing them.
        followAxis(axis, this, [this] { refresh(); });
        AppSettings *settings = &AppSettings::instance();
        const auto refreshSummary = [this] { refresh(); };
        // The summary is computed from the module sizes in the settings, so it has to be rebuilt
        // when one of them changes although the counts stay as they are.
        connect(settings, &AppSettings::fullModuleWidthChanged, this, refreshSummary);
        connect(settings, &AppSettings::fullModuleLengthChanged, this, refreshSummary);
        connect(settings, &AppSettings::halfModuleWidthChanged, this, refreshSummary);
        VyrelThemeScope::followLanguage(this, refreshSummary);
    }

private:
    // Wraps a button in its press effect and wires both to the same action. The wrapper carries
    // the plain name, such as lengthMinus, and the button inside the name with Button appended.
    // The caller adds the returned wrapper to its layout, not the button.
    QWidget *pressable(AppKeyboardButton *button, const QString &name, std::function<void()> onTap)
    {
        button->setObjectName(name + QStringLiteral("Button"));
        // The mouse reaches the press scale, the keyboard the button; both do the same.
        connect(button, &QAbstractButton::clicked, this, onTap);
        auto *scale = new AppPressScale(button, std::move(onTap));
        scale->setObjectName(name);
        scale->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return scale;
    }

    // The one place where the row takes over state. It reads everything again whatever the cause,
    // so it can run repeatedly and in any order with the signals.
    void refresh()
    {
        const int whole = wholeOf(axis_);
        const bool half = halfOf(axis_);
        const AppSettings &settings = AppSettings::instance();
        // Height counts in the full module's length, while length and width both count in its
        // width. The half module is measured by halfModuleWidth on all three axes.
        const double moduleMm = axis_ == Axis::height ? settings.fullModuleLength() : settings.fullModuleWidth();
        label_->setTexts(LabelTranslation::translate(axisLabelKey(axis_)),
                         DimensionCounterSummary::build(language(), whole, half, moduleMm,
                                                        settings.halfModuleWidth()));
        count_->setText(QString::number(whole));
        // setChecked() does not emit clicked, so showing the controller's state here does not
        // toggle the half module again.
        half_->setChecked(half); // repaints the button when it changes
    }

    Axis axis_;
    CounterLabel *label_;
    ConfiguratorLineText *count_;
    HalfButton *half_;
};

// The volume at the right end of the dimensions caption: the figure, then a lighter unit.
class VolumeBadge : public QWidget {
public:
    VolumeBadge()
    {
        setObjectName(QStringLiteral("configuratorVolumeBadge"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&tankConfigController(), &TankConfiguratorController::volumeM3Changed, this,
                [this] { refresh(); });
        VyrelThemeScope::followLanguage(this, [this] { refresh(); });
    }

    // Formats the volume with two decimals and prepares what the layout and paintEvent() need. The
    // figure has to be set first, since the accessible name, the shaped text and the hint are
    // derived from it.
    void refresh()
    {
        figure_ = LocaleNumberHelper::format(language(), tankConfigController().volumeM3(), 2);
        setAccessibleName(figure_ + unit());
        // Measured once per figure: the caption's layout asks for the hint several times a pass.
        // As wide as the widest figure of its shape, so a new volume is only repainted.
        shapedFigure_.set(figure_, figureFont());
        shapedUnit_.set(unit(), unitFont());
        hint_ = QSize(qCeil(figureShapeWidth(figureFont(), figure_) + shapedUnit_.width()),
                      qCeil(QFontMetricsF(figureFont()).height()));
        // The caption's row is laid out again only when the figure's shape changed.
        if (hint_ != laidOutHint_) {
            laidOutHint_ = hint_;
            updateGeometry();
        }
        update();
    }

    const QString &figure() const { return figure_; }

    QSize sizeHint() const override { return hint_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(colors().foreground);
        const QFontMetricsF figureMetrics(shapedFigure_.font());
        const qreal unitWidth = shapedUnit_.width();
        // Centres the text by its ascent and descent: a height of 20 with an ascent of 12 and a
        // descent of 4 gives a baseline of 14, so the text spans 2 to 18.
        const qreal baseline = (height() + figureMetrics.ascent() - figureMetrics.descent()) / 2;
        // Drawn from the texts shaped when the volume changed, unless too narrow for the figure.
        if (shapedFigure_.width() + unitWidth <= width()) {
            // The text ends at the right edge however wide the widget is. In a width of 100 a
            // figure of 40 and a unit of 15 start at 45 and 85.
            const qreal x = width() - shapedFigure_.width() - unitWidth;
            shapedFigure_.draw(p, QPointF(x, baseline));
            shapedUnit_.draw(p, QPointF(x + shapedFigure_.width(), baseline));
            return;
        }
        // The unit keeps its full width and the figure is shortened: 45 px with a unit of 15 leave
        // 30 for the number. The lower bound of 0 covers a widget narrower than the unit alone.
        const QString number =
            figureMetrics.elidedText(figure(), Qt::ElideRight, std::max<qreal>(0, width() - unitWidth));
        const qreal numberWidth = figureMetrics.horizontalAdvance(number);
        const qreal x = width() - numberWidth - unitWidth;
        // drawText() uses the painter's font, which has to be the one the number was measured with
        // for the unit to join on without a gap.
        p.setFont(figureFont());
        p.drawText(QPointF(x, baseline), number);
        shapedUnit_.draw(p, QPointF(x + numberWidth, baseline));
    }

private:
    QString figure_;
    ShapedLine shapedFigure_;
    ShapedLine shapedUnit_;
    QSize hint_;
    QSize laidOutHint_;

    // The leading space separates the unit from the figure in the drawing, in the width and in the
    // accessible name alike.
    static QString unit() { return QStringLiteral(" m³"); }
    static QFont figureFont()
    {
        VyrelTextStyle s;
        s.pixelSize = 13;
        s.weight = 700;
        return s.font();
    }
    static QFont unitFont()
    {
        VyrelTextStyle s;
        s.pixelSize = 11;
        s.weight = 400;
        return s.font();
    }
};

// A two-way choice bound to a boolean of the controller.
AppSlidingSegmentedControl *booleanToggle(const QString &name, const QString &firstKey, bool firstValue,
                                          const QString &secondKey, bool (TankConfiguratorController::*read)() const,
                                          void (TankConfiguratorController::*write)(bool),
                                          void (TankConfiguratorController::*changed)())
{
    TankConfiguratorController *c = &tankConfigController();
    AppSlidingSegmentedControl::Options options;
    options.selected = (c->*read)();
    options.onChanged = [c, write](const QVariant &value) {
        // The group is a local object, so it stays open for the whole write and closes when the
        // callback returns.
        const TankConfiguratorController::ChangeGroup group(*c);
        (c->*write)(value.toBool());
    };
    auto *toggle = new AppSlidingSegmentedControl(options);
    toggle->setObjectName(name);
    toggle->setFixedHeight(AppSlidingSegmentedControl::kHeight);
    // Keys and value are captured by copy, because the callback runs again on later language
    // changes, long after the arguments are gone. Setting the segments again keeps their values
    // and changes only the texts.
    VyrelThemeScope::followLanguage(toggle, [toggle, firstKey, firstValue, secondKey] {
        toggle->setSegments({{firstValue, LabelTranslation::translate(firstKey)},
                             {!firstValue, LabelTranslation::translate(secondKey)}});
    });
    // With the toggle as the context the connection ends with it, so the captured pointer is not
    // used after its deletion.
    QObject::connect(c, changed, toggle, [toggle, c, read] { toggle->setSelected((c->*read)()); });
    return toggle;
}

// The material and status panels: side by side when there is room, else stacked.
class ToggleSections : public QWidget {
public:
    ToggleSections()
    {
        setObjectName(QStringLiteral("configuratorToggleSections"));
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(kGap);
        // Both panels get the same inner margins and the same stretch, so side by side they share
        // the width evenly as far as their minimum sizes allow: 360 less the gap of 8 leaves about
        // 176 each.
        const QMargins inner(10, 10, 10, 10);
        layout_->addWidget(new TcDashboardPanel(
                               QStringLiteral("material_label"),
                               booleanToggle(QStringLiteral("materialToggle"), QStringLiteral("material_stainless"), true,
                                             QStringLiteral("material_galvanized"),
                                             &TankConfiguratorController::isStainless,
                                             &TankConfiguratorController::setIsStainless,
                                             &TankConfiguratorController::isStainlessChanged),
                               nullptr, inner),
                           1);
        layout_->addWidget(new TcDashboardPanel(
                               QStringLiteral("project_status_label"),
                               booleanToggle(QStringLiteral("statusToggle"), QStringLiteral("status_custom"), false,
                                             QStringLiteral("status_official"),
                                             &TankConfiguratorController::isOfficial,
                                             &TankConfiguratorController::setIsOfficial,
                                             &TankConfiguratorController::isOfficialChanged),
                               nullptr, inner),
                           1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The limit itself still counts as wide enough: 360 stands side by side, 359 is stacked.
        // The direction is changed only when it differs, so ordinary resizing leaves it alone.
        const auto direction = width() >= kSideBySideMinWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (layout_->direction() != direction)
            layout_->setDirection(direction);
    }

private:
    QBoxLayout *layout_;
};

// Draws the templates button a little higher than its place, level with the caption.
class RaisedSlot : public QWidget {
public:
    // The child must not be null, as it is used at once; the card tests the factory's result
    // before it builds a slot. Reparenting makes the slot the owner of the button.
    explicit RaisedSlot(QWidget *child)
        : child_(child)
    {
        child_->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The slot borrows the child's hint, so the column reserves the height the button asks for,
    // even though the button is then placed 4 px higher.
    QSize sizeHint() const override { return child_->sizeHint(); }

protected:
    // No layout manages the child, so this is the only place that gives it a position and a size.
    void resizeEvent(QResizeEvent *) override { child_->setGeometry(0, -4, width(), height()); }

private:
    QWidget *child_;
};

// A static inside the function is created on first use, so the factory exists whichever
// initialiser or caller gets here first. It is empty until one is installed.
TankConfiguratorControlsCard::TemplatesButtonFactory &templatesButtonFactory()
{
    static TankConfiguratorControlsCard::TemplatesButtonFactory factory;
    return factory;
}

// Registered while the program's static objects are set up. The callback fetches the factory when
// it runs, not when it is registered, so it sees the one installed by then.
const core::HookAudit::Registration controlsCardAudit("TankConfiguratorControlsCard", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("templatesButtonFactory", templatesButtonFactory());
});

} // namespace

// Replaces the factory for cards built afterwards; a card asks for it once, in its constructor,
// and existing cards keep what they have. An empty function takes the button away again.
void TankConfiguratorControlsCard::setTemplatesButtonFactory(TemplatesButtonFactory factory)
{
    templatesButtonFactory() = std::move(factory);
}

TankConfiguratorControlsCard::TankConfiguratorControlsCard(bool showTemplatesButton, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tankConfiguratorControlsCard"));
    auto *dimensions = new QWidget;
    auto *rows = new QVBoxLayout(dimensions);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The factory is tested before the call because calling an empty std::function throws. It may
    // also return null, and then no row is added, so the counters start at the top.
    if (showTemplatesButton && templatesButtonFactory()) {
        if (QWidget *button = templatesButtonFactory()())
            rows->addWidget(new RaisedSlot(button));
    }
    rows->addWidget(new DimensionCounter(Axis::length));
    rows->addWidget(hairline(0.5, Qt::Horizontal));
    rows->addWidget(new DimensionCounter(Axis::width));
    rows->addWidget(hairline(0.5, Qt::Horizontal));
    rows->addWidget(new DimensionCounter(Axis::height));

    // The widgets are created without a parent; adding them to a layout that is installed on a
    // widget hands them over to that widget, which deletes them with itself.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addWidget(new TcDashboardPanel(QStringLiteral("configurator_section_dimensions"), dimensions,
                                           new VolumeBadge));
    column->addWidget(new ToggleSections);
}

} // namespace features::calculator
