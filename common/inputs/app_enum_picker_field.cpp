/*
 * Shows a label and the current choice, and opens a picker when the box is pressed. The box stores
 * no text of its own: at each paint it asks the field, which turns its value into text through the
 * caller's label function. Choices go out through the caller's callback, and the field's own value
 * changes only through setValue. So the caller has to pass an accepted choice back for the box to
 * show it.
 */
#include "common/common_namespace.h"
#include "common/inputs/app_enum_picker_field.h"

#include "common/widgets/app_keyboard_button.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace common {

namespace {

// The pressable box: secondary fill, the kit's border and radius, the choice's text on up to
// two lines and an expand chevron.
class PickerBox : public AppKeyboardButton {
public:
    explicit PickerBox(AppEnumPickerField *field)
        : field_(field)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(46);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal bw = theme.borderWidth;
        // The cap keeps large theme radii from turning the box into a pill: at a height of 46 it
        // is 46 / 2 - 6 = 17.
        const qreal radius = std::min<qreal>(theme.radius[3], height() / 2.0 - 6);
        QPainterPath shape;
        // A pen is centred on its path, so half its width is taken off each side to keep the
        // border inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), radius,
                             radius);
        QColor fill = theme.colors.secondary;
        if (theme.isDark())
            fill.setAlphaF(0.18); // the dark secondary is a mid grey: as a field fill it glares
        p.fillPath(shape, fill);
        // A faint layer of the text colour marks hover, and one twice as strong marks a press.
        if (underMouse() || isDown())
            p.fillPath(shape, QColor(theme.colors.foreground.red(), theme.colors.foreground.green(),
                                     theme.colors.foreground.blue(), isDown() ? 20 : 10));
        p.setPen(QPen(hasFocus() ? AppUiColorConstants::focusRing(theme.isDark()) : theme.colors.border, bw));
        p.drawPath(shape);

        const int chevron = 18;
        // At a width of 300 the text gets 300 - 32 - 18 - 4 = 246 px and ends at 262, which leaves
        // 4 px before the chevron at 266.
        const QRect textBox(16, 6, width() - 32 - chevron - 4, height() - 12);
        const VyrelTextStyle style = theme.typography.step(4).withSize(15).withWeight(400);
        p.setFont(style.font());
        p.setPen(theme.colors.foreground);
        const QFontMetrics metrics(style.font());
        QString text = field_->displayedText();
        if (metrics.horizontalAdvance(text) > textBox.width()) {
            // Two lines at most, the second ending in an ellipsis.
            QTextLayout layout(text, style.font());
            layout.beginLayout();
            // The layout is used only to find where the first line breaks. Everything after that
            // point goes into the second line, shortened to the box width, and the explicit
            // newline makes drawText break at the same place.
            QTextLine first = layout.createLine();
            first.setLineWidth(textBox.width());
            layout.endLayout();
            const QString head = text.left(first.textLength());
            const QString tail = metrics.elidedText(text.mid(first.textLength()), Qt::ElideRight,
                                                    textBox.width());
            text = head.trimmed() + QLatin1Char('\n') + tail;
        }
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);
        AppDuziva::paint(p, QRectF(width() - 16 - chevron, (height() - chevron) / 2.0, chevron, chevron),
                         KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronDown),
                         chevron, theme.colors.mutedForeground);
    }

private:
    AppEnumPickerField *field_;
};

} // namespace

AppEnumPickerField::AppEnumPickerField(const QString &label, QList<QVariant> options,
                                       QVariant value, AppEnumLabel labelOf,
                                       AppEnumChoice onChanged, QWidget *parent)
    : QWidget(parent)
    , label_(label)
    , options_(std::move(options))
    , value_(std::move(value))
    , labelOf_(std::move(labelOf))
    , onChanged_(std::move(onChanged))
    , labelWidget_(new QLabel(label))
    , box_(new PickerBox(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(labelWidget_);
    column->addWidget(box_);
    box_->setAccessibleName(label);
    // The future from openPicker is dropped here; callers who need to know when the picker is done
    // can call the method themselves.
    connect(box_, &QAbstractButton::clicked, this, [this] { openPicker(); });

    // Runs once now and again on each theme change. The label needs this because its font and
    // palette are stored in the widget, whereas the box reads the theme as it paints.
    const auto style = [this] {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        labelWidget_->setFont(theme.typography.step(4).withSize(13).withWeight(400).font());
        QPalette palette = labelWidget_->palette();
        palette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
        labelWidget_->setPalette(palette);
    };
    style();
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this, style);
}

void AppEnumPickerField::setValue(const QVariant &value)
{
    // The value is neither checked against the options nor reported through onChanged_, so a
    // caller can set it from inside that callback without a loop.
    value_ = value;
    box_->update();
}

QString AppEnumPickerField::displayedText() const
{
    // Without a label function the variant's own string form is shown, which is empty for types
    // that have no conversion.
    return labelOf_ ? labelOf_(value_) : value_.toString();
}

QFuture<void> AppEnumPickerField::openPicker()
{
    // With nothing to choose from no picker opens, and the caller still gets a finished future to
    // wait on.
    if (options_.isEmpty())
        return QtFuture::makeReadyFuture();
    return showAppEnumPicker(this, label_, options_, value_, labelOf_, onChanged_);
}

} // namespace common
