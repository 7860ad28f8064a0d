/*
 * Shows three installation dimensions of the configured tank under a short description. The card
 * holds no figures of its own: a change of the tank's size, its layers or the language runs
 * refresh(), which reads the shared controller, has InstallationSpace work out the space and hands
 * the result to the body. The body translates the captions and formats the metres for the
 * language, so one path renews both text and figures.
 */
#include "features/calculator/widgets/installation_space_card.h"

#include "core/localization/label_translation.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/installation_space.h"
#include "features/calculator/widgets/configurator_text.h"
#include "features/calculator/widgets/tc_dashboard_panel.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace features::calculator {

namespace {

// Passed to the text widgets as a function, not as a colour, so each call reads the theme in force
// at that moment.
QColor captionColor()
{
    return AppUiColorConstants::configuratorCaption(VyrelThemeScope::isDark());
}

QColor figureColor()
{
    return AppUiColorConstants::configuratorFigure(VyrelThemeScope::isDark());
}

VyrelTextStyle textStyle(qreal size, int weight)
{
    VyrelTextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    return s;
}

} // namespace

class InstallationSpaceCard::Body : public QWidget {
public:
    Body()
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        description_ = new ConfiguratorClampedText(textStyle(10, 400), captionColor, 3);
        column->addWidget(description_);
        column->addSpacing(12);
        auto *metrics = new QHBoxLayout;
        metrics->setContentsMargins(0, 0, 0, 0);
        metrics->setSpacing(8);
        for (int i = 0; i < 3; ++i) {
            // Each metric: its name over its figure, both shrunk rather than cut.
            auto *item = new QVBoxLayout;
            item->setSpacing(4);
            labels_[i] = new ConfiguratorLineText(textStyle(10, 500), captionColor, Qt::AlignCenter,
                                                  ConfiguratorLineText::Overflow::shrink);
            values_[i] = new ConfiguratorLineText(textStyle(16, 700), figureColor, Qt::AlignCenter,
                                                  ConfiguratorLineText::Overflow::shrink);
            item->addWidget(labels_[i]);
            item->addWidget(values_[i]);
            // Equal stretch shares out the width left by the two gaps: at 316 pixels, 316 - 16 =
            // 300 gives each metric 100, unless one needs a larger minimum.
            metrics->addLayout(item, 1);
        }
        column->addLayout(metrics);
    }

    // This overload hides QWidget::show() for callers that hold a Body pointer.
    void show(const QString &language, const InstallationSpace &space)
    {
        description_->setText(LabelTranslation::translate(QStringLiteral("installation_space_desc"), language));
        // Keys and metres are paired by index: A is the length, B the width and H the height.
        // Reordering one array alone would put figures under the wrong captions, and values()
        // returns them in this order too.
        const std::array<const char *, 3> keys{"required_a", "required_b", "required_h"};
        const std::array<double, 3> metres{space.lengthM, space.widthM, space.heightM};
        for (int i = 0; i < 3; ++i) {
            labels_[i]->setText(LabelTranslation::translate(QString::fromLatin1(keys[i]), language));
            values_[i]->setText(InstallationSpace::formatDim(language, metres[i]));
        }
    }

    QStringList values() const { return {values_[0]->text(), values_[1]->text(), values_[2]->text()}; }

private:
    ConfiguratorClampedText *description_;
    std::array<ConfiguratorLineText *, 3> labels_{};
    std::array<ConfiguratorLineText *, 3> values_{};
};

InstallationSpaceCard::InstallationSpaceCard(QWidget *parent)
    : QWidget(parent)
    , body_(new Body)
{
    setObjectName(QStringLiteral("installationSpaceCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TcDashboardPanel(QStringLiteral("configurator_section_installation"), body_));
    TankConfiguratorController *c = &tankConfigController();
    using C = TankConfiguratorController;
    // The braced list compiles only while all four signals share one signature, since its elements
    // must have a single type.
    for (auto signal : {&C::lengthCmChanged, &C::widthCmChanged, &C::heightCmChanged, &C::layerThicknessesChanged})
        connect(c, signal, this, &InstallationSpaceCard::refresh);
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
}

void InstallationSpaceCard::refresh()
{
    const TankConfiguratorController &c = tankConfigController();
    // Only the number of layers enters the calculation here, not their thicknesses: three layers
    // pass 3 whatever each one measures.
    body_->show(LabelTranslation::currentLanguage(),
                InstallationSpace::of(c.lengthCm(), c.widthCm(), c.heightCm(), int(c.layerThicknesses().size())));
}

QStringList InstallationSpaceCard::shownValues() const
{
    return body_->values();
}

} // namespace features::calculator
