#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace common { class AppSlidingSegmentedControl; }

namespace features::calculator {

// TL, USD or EUR for every price the configurator shows. Shows the configurator's display
// currency; a choice goes to the settings store, which remembers it for the next start, and the
// configurator's prices follow.
class CurrencySelector : public QWidget {
    Q_OBJECT

public:
    explicit CurrencySelector(QWidget *parent = nullptr);

    AppSlidingSegmentedControl *control() const { return control_; }
    // Chooses `code` as the user would.
    void choose(const QString &code);

private:
    AppSlidingSegmentedControl *control_;
};

} // namespace features::calculator
