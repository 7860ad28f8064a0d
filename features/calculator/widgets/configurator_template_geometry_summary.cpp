/*
 * Draws an outlined box with a template's volume on the left and its three dimensions stacked on
 * the right. The child widgets are built once, in the constructor, which then fills them through
 * setTemplate; showing another template later only replaces texts. Length, width and height keep
 * that order in lines_, and both the filling and the reading back rely on it. The metres are
 * worked out here from the template, while the volume arrives as finished text from the caller.
 */
#include "features/calculator/widgets/configurator_template_geometry_summary.h"

#include "core/localization/label_translation.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/calculator/utils/configurator_template_format.h"
#include "features/calculator/widgets/configurator_template_dimension_summary.h"
#include "features/calculator/widgets/configurator_text.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace features::calculator {

namespace {

constexpr qreal kRadius = 8;
constexpr int kInset = 8;
constexpr int kBadgeWidth = 72;

// The volume figure over a small "m³" caption, on the muted fill of the theme.
class VolumeBadge : public QWidget {
public:
    // Builds the badge and hands its figure label back through valueOut, so the owner can change
    // the number later without knowing the badge's layout.
    explicit VolumeBadge(ConfiguratorLineText *&valueOut)
    {
        setFixedWidth(kBadgeWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        VyrelTextStyle figure;
        figure.pixelSize = 15;
        figure.weight = 700;
        VyrelTextStyle unit;
        unit.pixelSize = 10;
        unit.weight = 500;
        // The fixed width of 72 less two margins of 6 leaves 60 px for the figure, so a long
        // number has to shrink instead of widening the badge.
        auto *value = new ConfiguratorLineText(figure, [] { return VyrelThemeScope::current().colors.foreground; }, Qt::AlignCenter,
                                               ConfiguratorLineText::Overflow::shrink);
        value->setObjectName(QStringLiteral("templateVolumeBadgeValue"));
        valueOut = value;
        auto *caption = new ConfiguratorLineText(unit, [] { return VyrelThemeScope::current().colors.mutedForeground; },
                                                 Qt::AlignCenter, ConfiguratorLineText::Overflow::shrink);
        caption->setText(QStringLiteral("m³"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(0);
        // Equal stretches above and below keep the figure and its caption together in the middle
        // when the three lines beside them make the row taller.
        column->addStretch(1);
        column->addWidget(value);
        column->addWidget(caption);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(VyrelThemeScope::current().colors.muted);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

} // namespace

ConfiguratorTemplateGeometrySummary::ConfiguratorTemplateGeometrySummary(const ConfiguratorTemplate &value,
                                                                         const QString &volumeText, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("templateGeometrySummary"));
    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    // The order of these keys fixes the indexes 0, 1 and 2 that setTemplate writes to. The value
    // texts start empty and are filled at the end of the constructor.
    for (const char *key : {"dim_length", "dim_width", "dim_height"}) {
        auto *line = new ConfiguratorTemplateDimensionSummary(QString::fromLatin1(key), QString());
        lines_.append(line);
        lines->addWidget(line);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(8);
    // The badge's constructor is what sets volume_, so this has to come before setTemplate, which
    // uses the pointer unchecked.
    row->addWidget(new VolumeBadge(volume_));
    row->addLayout(lines, 1);
    setTemplate(value, volumeText);
}

void ConfiguratorTemplateGeometrySummary::setTemplate(const ConfiguratorTemplate &value, const QString &volumeText)
{
    namespace fmt = configurator_template_format;
    const QString language = LabelTranslation::currentLanguage();
    // The a, b and h counts become length, width and height here; each line gets its full and half
    // modules together with the metres derived from them.
    const ConfiguratorTemplateDimensions metres = ConfiguratorTemplateController::dimensionsFor(value);
    lines_[0]->setValueText(fmt::dimensionSummary(value.aFull, value.aHalf, metres.length, language));
    lines_[1]->setValueText(fmt::dimensionSummary(value.bFull, value.bHalf, metres.width, language));
    lines_[2]->setValueText(fmt::dimensionSummary(value.hFull, value.hHalf, metres.height, language));
    volume_->setText(volumeText);
}

QStringList ConfiguratorTemplateGeometrySummary::dimensionTexts() const
{
    QStringList texts;
    for (const auto *line : lines_)
        texts << line->valueText();
    return texts;
}

QString ConfiguratorTemplateGeometrySummary::volumeText() const
{
    return volume_->text();
}

void ConfiguratorTemplateGeometrySummary::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(VyrelThemeScope::current().colors.border, 1));
    // A 1 px pen is centred on its path, so the path is moved in by half a pixel. In a widget 200
    // px wide it runs from 0.5 to 199.5 and the stroke covers exactly 0 to 200; without this, half
    // the line would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

} // namespace features::calculator
