#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::calculator {

// Stands where price adjustment will open until that screen exists: its title, and a note that
// it comes with a later version.
class PriceAdjustmentPlaceholderPage : public QWidget {
    Q_OBJECT

public:
    explicit PriceAdjustmentPlaceholderPage(QWidget *parent = nullptr);
};

} // namespace features::calculator
