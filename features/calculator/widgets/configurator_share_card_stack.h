#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace features::calculator {

// The content of the shared picture: the drawing panel (narrow) and, below it, the configurator's
// other cards, 8 px apart, with 8 px at the sides and 120 px above and below.
class ConfiguratorShareCardStack : public QWidget {
    Q_OBJECT

public:
    using PieceFactory = std::function<QWidget *(QWidget *parent)>;

    explicit ConfiguratorShareCardStack(QWidget *parent = nullptr);

    // The cards under the drawing, top to bottom (the volume card with prices, the thickness
    // table in its share form, the installation space card). Tests may replace them.
    static QList<PieceFactory> &cardsBelowDrawing();
};

} // namespace features::calculator
