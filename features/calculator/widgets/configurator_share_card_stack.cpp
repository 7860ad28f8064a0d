/*
 * Stacks the drawing panel and a list of further cards in one column for the shared picture. The
 * cards come from factories in a process-wide list, which the constructor runs in order, so a
 * changed list affects only stacks built afterwards.
 */
#include "features/calculator/widgets/configurator_share_card_stack.h"

#include "features/calculator/widgets/compact_volume_card.h"
#include "features/calculator/widgets/installation_space_card.h"
#include "features/calculator/widgets/tank_configurator_visualizer_panel.h"
#include "features/calculator/widgets/thickness_table.h"

#include <QVBoxLayout>

namespace features::calculator {

namespace {

constexpr int kSideSpace = 8;
constexpr int kEndSpace = 120;
constexpr int kGap = 8;

QList<ConfiguratorShareCardStack::PieceFactory> defaultCardsBelowDrawing()
{
    return {
        [](QWidget *parent) -> QWidget * { return new CompactVolumeCard(true, parent); },
        [](QWidget *parent) -> QWidget * { return new ThicknessTable(true, parent); },
        [](QWidget *parent) -> QWidget * { return new InstallationSpaceCard(parent); },
    };
}

} // namespace

QList<ConfiguratorShareCardStack::PieceFactory> &ConfiguratorShareCardStack::cardsBelowDrawing()
{
    // Built at the first call and kept for the life of the process. Callers get a reference to the
    // list itself, so a replacement stays in force until it is put back.
    static QList<PieceFactory> cards = defaultCardsBelowDrawing();
    return cards;
}

ConfiguratorShareCardStack::ConfiguratorShareCardStack(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSideSpace, kEndSpace, kSideSpace, kEndSpace);
    column->setSpacing(kGap);
    column->addWidget(new TankConfiguratorVisualizerPanel(false, this));
    // Each factory is given the stack as parent, and the column then takes the card in list order.
    for (const PieceFactory &make : cardsBelowDrawing())
        column->addWidget(make(this));
}

} // namespace features::calculator
