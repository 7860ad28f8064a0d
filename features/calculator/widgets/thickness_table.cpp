/*
 * Shows the configured tank's sheets as a table whose number of rows can change, with a total
 * below. Signals of the controller lead to scheduleRebuild, which queues one rebuild for a burst
 * of changes; a language change calls rebuild directly. rebuild gathers the rows and the weight
 * from the current configuration and hands them to Body, which owns the grid and fits its lines to
 * the row count. Colours take the opposite way: Body asks the table whether it is dark here.
 */
#include "features/calculator/widgets/thickness_table.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/thickness_table_rows.h"
#include "features/calculator/utils/total_sheet_weight_display.h"
#include "features/calculator/widgets/configurator_text.h"
#include "features/calculator/widgets/tc_dashboard_panel.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace features::calculator {

namespace {

// Starts from a default style, not from the theme's typography; size and weight are what the table
// sets.
VyrelTextStyle textStyle(qreal size, int weight)
{
    VyrelTextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    return s;
}

// A thin line inside a 9 px strip: 4 px lie above it and 4.5 below. The colour is asked for at
// every paint, so none is stored that a theme change could outdate.
class Divider : public QWidget {
public:
    explicit Divider(std::function<QColor()> color)
        : color_(std::move(color))
    {
        setFixedHeight(9);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRectF(0, 4, width(), 0.5), color_()); }

private:
    std::function<QColor()> color_;
};

} // namespace

// The grid of the table: the three columns share the width 4 : 3 : 3; the rows' labels are
// reused across changes so a counter press only changes texts.
class ThicknessTable::Body : public QWidget {
public:
    explicit Body(ThicknessTable *table)
        : table_(table)
    {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(8);
        grid_->setVerticalSpacing(8);
        grid_->setColumnStretch(0, 4);
        grid_->setColumnStretch(1, 3);
        grid_->setColumnStretch(2, 3);
        // The labels get callbacks instead of fixed colours, so the same label can serve the light
        // and the dark look.
        const auto caption = [this] { return captionColor(); };
        const auto figure = [this] { return figureColor(); };
        for (int column = 0; column < 3; ++column) {
            header_[column] = new ConfiguratorLineText(textStyle(10, 600), caption,
                                                       column == 2 ? Qt::AlignRight : Qt::AlignLeft,
                                                       ConfiguratorLineText::Overflow::elide);
            grid_->addWidget(header_[column], 0, column);
        }
        grid_->addWidget(new Divider([this] { return dividerColor(); }), 1, 0, 1, 3);
        rowsAt_ = 2;

        // The footer is a widget of its own because it has two parts, not three columns. Its 7 : 3
        // split joins the first two columns (4 + 3), which puts the total roughly under the
        // thickness column, with the same right edge.
        footer_ = new QWidget;
        auto *footer = new QHBoxLayout(footer_);
        footer->setContentsMargins(0, 0, 0, 0);
        footer->setSpacing(8);
        totalLabel_ = new ConfiguratorClampedText(textStyle(12, 500), caption, 2);
        totalValue_ = new ConfiguratorLineText(textStyle(14, 700), figure, Qt::AlignRight,
                                               ConfiguratorLineText::Overflow::shrink);
        totalValue_->setObjectName(QStringLiteral("thicknessTotalWeight"));
        footer->addWidget(totalLabel_, 7);
        footer->addWidget(totalValue_, 3);
        // Neither this divider nor the footer is placed yet: their lines depend on the row count,
        // so show places them when that count changes.
        footerDivider_ = new Divider([this] { return dividerColor(); });
    }

    QColor captionColor() const { return AppUiColorConstants::configuratorCaption(table_->isDarkHere()); }
    QColor figureColor() const { return AppUiColorConstants::configuratorFigure(table_->isDarkHere()); }
    QColor dividerColor() const { return AppUiColorConstants::groupedListDivider(table_->isDarkHere()); }

    // Fills the table and has nothing to do with visibility; the name hides QWidget::show() for
    // calls made through Body. Texts are written on every call, while the grid is touched only
    // when the number of rows differs.
    void show(const QList<ThicknessTableRow> &rows, const QString &language, const QString &totalWeight)
    {
        header_[0]->setText(LabelTranslation::translate(QStringLiteral("material_label"), language));
        header_[1]->setText(LabelTranslation::translate(QStringLiteral("qty_label"), language));
        header_[2]->setText(LabelTranslation::translate(QStringLiteral("thickness_label"), language));

        const auto caption = [this] { return captionColor(); };
        const auto figure = [this] { return figureColor(); };
        if (cells_.size() != rows.size()) {
            grid_->removeWidget(footerDivider_);
            grid_->removeWidget(footer_);
            while (cells_.size() > rows.size()) {
                // Deleting a label also takes it out of the grid. Rows go from the end, so row i
                // stays on line rowsAt_ + i.
                for (ConfiguratorLineText *cell : cells_.takeLast())
                    delete cell;
            }
            while (cells_.size() < rows.size()) {
                const int line = rowsAt_ + int(cells_.size());
                // The thickness is set to shrink where the other two are elided, since a figure
                // cut short could be misread.
                std::array<ConfiguratorLineText *, 3> cells{
                    new ConfiguratorLineText(textStyle(12, 500), figure, Qt::AlignLeft, ConfiguratorLineText::Overflow::elide),
                    new ConfiguratorLineText(textStyle(12, 400), caption, Qt::AlignLeft, ConfiguratorLineText::Overflow::elide),
                    new ConfiguratorLineText(textStyle(12, 600), figure, Qt::AlignRight, ConfiguratorLineText::Overflow::shrink)};
                for (int column = 0; column < 3; ++column)
                    grid_->addWidget(cells[column], line, column);
                cells_.append(cells);
            }
            const int after = rowsAt_ + int(cells_.size());
            grid_->addWidget(footerDivider_, after, 0, 1, 3);
            grid_->addWidget(footer_, after + 1, 0, 1, 3);
        }
        // cells_ and rows have the same length from here on, so one index serves both.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            cells_[i][0]->setText(rows[i].label);
            cells_[i][1]->setText(rows[i].quantity);
            cells_[i][2]->setText(LocaleNumberHelper::format(language, rows[i].thicknessMm, 1) + QStringLiteral(" mm"));
        }
        totalLabel_->setText(LabelTranslation::translate(QStringLiteral("total_weight"), language));
        totalValue_->setText(totalWeight + QStringLiteral(" kg"));
    }

    // Read back from the labels, so the result is what was last written to them and not a fresh
    // calculation.
    QList<QStringList> shownRows() const
    {
        QList<QStringList> rows;
        for (const auto &cells : cells_)
            rows.append({cells[0]->text(), cells[1]->text(), cells[2]->text()});
        return rows;
    }
    QString shownTotalWeight() const { return totalValue_->text(); }

private:
    ThicknessTable *table_;
    QGridLayout *grid_;
    std::array<ConfiguratorLineText *, 3> header_{};
    int rowsAt_ = 0;
    // Entry i is the data row on grid line rowsAt_ + i, in column order: label, quantity,
    // thickness.
    QList<std::array<ConfiguratorLineText *, 3>> cells_;
    QWidget *footerDivider_;
    QWidget *footer_;
    ConfiguratorClampedText *totalLabel_;
    ConfiguratorLineText *totalValue_;
};

// sharePreview_ is declared before body_ and so is set first; the colour callbacks made in Body's
// constructor depend on it through isDarkHere.
ThicknessTable::ThicknessTable(bool sharePreview, QWidget *parent)
    : QWidget(parent)
    , sharePreview_(sharePreview)
    , body_(new Body(this))
{
    setObjectName(QStringLiteral("thicknessTable"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TcDashboardPanel(QStringLiteral("configurator_section_thickness"), body_));

    // Everything the rows are made of; the total weight follows the same changes.
    TankConfiguratorController *c = &tankConfigController();
    using C = TankConfiguratorController;
    // The braced list needs one common type, so a signal with other parameters cannot join it and
    // needs its own connect. A new input of the rows has to be connected here, or the table would
    // not follow it.
    for (auto signal : {&C::aFullChanged, &C::aHalfChanged, &C::bFullChanged, &C::bHalfChanged, &C::hFullChanged,
                        &C::hHalfChanged, &C::isStainlessChanged, &C::roofThicknessChanged,
                        &C::baseThicknessChanged, &C::layerThicknessesChanged})
        connect(c, signal, this, &ThicknessTable::scheduleRebuild);
    VyrelThemeScope::followLanguage(this, [this] { rebuild(); });
}

void ThicknessTable::scheduleRebuild()
{
    // One press of a counter changes several of these at once: the table is built once, after.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    // Runs once control is back in the event loop, when the values of the whole press are set. If
    // a press emits bFullChanged and bHalfChanged, the first queues the call and the second
    // returns at the flag. A call still queued when the table is destroyed is dropped.
    QMetaObject::invokeMethod(this, &ThicknessTable::rebuild, Qt::QueuedConnection);
}

// The share preview's light look is decided here alone; the caption, figure and divider colours
// all pass through this.
bool ThicknessTable::isDarkHere() const
{
    return !sharePreview_ && VyrelThemeScope::isDark();
}

void ThicknessTable::rebuild()
{
    // Cleared before the work, so a change that arrives during the build queues another run
    // instead of being lost.
    rebuildPending_ = false;
    const QString language = LabelTranslation::currentLanguage();
    // The weight comes from the calculator service, not from adding up the rows shown.
    const double weightKg = tankConfigController().calculatorService().totalSheetWeightKg();
    body_->show(buildThicknessTableRows(language, ThicknessTableInputs::fromConfigurator()), language,
                TotalSheetWeightDisplay::format(language, weightKg));
}

// After a change of the tank this still gives the old rows until the queued rebuild has run; the
// same holds for shownTotalWeight.
QList<QStringList> ThicknessTable::shownRows() const
{
    return body_->shownRows();
}

QString ThicknessTable::shownTotalWeight() const
{
    return body_->shownTotalWeight();
}

} // namespace features::calculator
