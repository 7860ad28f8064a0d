/*
 * Draws a titled card of label and value rows for the create-order form, along with the title and
 * row divider that other parts of the form reuse. The card measures its labels first, gives them
 * one common column width and then builds the rows, keeping pointers to each label and value so
 * that shownRows can read the texts back from the widgets. Colours go through theme callbacks, and
 * the title also follows the language, while row texts stay as they were passed in.
 */
#include "features/orders/creation/pages/order_create_section_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/widgets/app_elided_label.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace features::orders {

namespace {

// Equal to the left margin of a row, so the line starts where the label does; change the two
// together.
constexpr int kDividerIndent = 16;
constexpr int kLabelColumnExtra = 8;

QFont labelFont()
{
    return VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font();
}

QFont valueFont()
{
    return VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(500).font();
}

void colour(QLabel *label, bool muted)
{
    // Captures muted by value, since the callback outlives this call and picks the colour again
    // from the theme current at that time.
    VyrelThemeScope::followTheme(label, [label, muted] {
        QPalette palette = label->palette();
        const auto &colors = VyrelThemeScope::current().colors;
        palette.setColor(QPalette::WindowText, muted ? colors.mutedForeground : colors.foreground);
        label->setPalette(palette);
    });
}

} // namespace

OrderCreateRowDivider::OrderCreateRowDivider(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderCreateRowDivider"));
    setFixedHeight(1);
}

void OrderCreateRowDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The indent is on the leading side and the line runs to the other edge: at a width of 300 it
    // covers 16 to 300 left to right, and 0 to 284 right to left.
    const int start = layoutDirection() == Qt::LeftToRight ? kDividerIndent : 0;
    p.fillRect(QRect(start, 0, width() - kDividerIndent, 1), AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark()));
}

QWidget *orderCreateSectionTitle(const QString &titleKey)
{
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("orderCreateSectionTitle"));
    title->setWordWrap(true);
    title->setContentsMargins(4, 0, 4, 0);
    VyrelThemeScope::followTheme(title, [title] {
        VyrelTextStyle style = VyrelThemeScope::current().typography.step(4).withSize(10).withWeight(500);
        style.letterSpacing = 0.2;
        title->setFont(style.font());
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, VyrelThemeScope::current().colors.mutedForeground);
        title->setPalette(palette);
    });
    // Keeps the key and not the translated text, so the title can be translated again.
    VyrelThemeScope::followLanguage(title, [title, titleKey] { title->setText(LabelTranslation::translateUpper(titleKey)); });
    return title;
}

OrderCreateSectionCard::OrderCreateSectionCard(const QString &titleKey, const QList<OrderCreateInfoRow> &rows, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderCreateSectionCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(orderCreateSectionTitle(titleKey));

    // Has to be the font the labels get below, or the measured width would not fit them.
    const QFontMetricsF metrics(labelFont());
    qreal widest = 0;
    for (const OrderCreateInfoRow &row : rows)
        widest = std::max(widest, metrics.horizontalAdvance(row.label));
    // Rounded up before the extra is added, so a widest label of 83.2 gives 84 + 8 = 92 and is not
    // cut by a fraction of a pixel.
    const int labelWidth = int(std::ceil(widest)) + kLabelColumnExtra;

    auto *stack = new QWidget;
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            stackLayout->addWidget(new OrderCreateRowDivider);
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("orderCreateInfoRow"));
        line->setMinimumHeight(44);
        auto *lineLayout = new QHBoxLayout(line);
        // The first row gets 4 more above and the last 4 more below: 14 and 10, 10 and 14, or 14
        // and 14 when there is just one row.
        lineLayout->setContentsMargins(16, 10 + (i == 0 ? 4 : 0), 16, 10 + (i == rows.size() - 1 ? 4 : 0));
        lineLayout->setSpacing(12);
        auto *label = new AppElidedLabel(rows.at(i).label);
        label->setFont(labelFont());
        label->setFixedWidth(labelWidth);
        colour(label, true);
        auto *value = new QLabel(rows.at(i).value);
        value->setFont(valueFont());
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        colour(value, false);
        // Aligned to the top so the label stays beside the first line when a long value wraps.
        lineLayout->addWidget(label, 0, Qt::AlignTop);
        lineLayout->addWidget(value, 1);
        stackLayout->addWidget(line);
        // The label goes first and the value second; shownRows casts by that position.
        rows_ << qMakePair<QWidget *, QWidget *>(label, value);
    }
    column->addWidget(new DashboardListCard(stack, {}, QMargins(), std::nullopt, false));
}

QList<QPair<QString, QString>> OrderCreateSectionCard::shownRows() const
{
    QList<QPair<QString, QString>> shown;
    // The static casts hold because the constructor is what fills rows_, with an AppElidedLabel
    // and a QLabel in each pair. fullText gives the label without any shortening.
    for (const auto &[label, value] : rows_)
        shown << qMakePair(static_cast<AppElidedLabel *>(label)->fullText(), static_cast<QLabel *>(value)->text());
    return shown;
}

} // namespace features::orders
