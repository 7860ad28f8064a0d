#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppSecondaryButtonExpanded; }

namespace features::parameters {

// The full-width outline button under a list that adds an entry, with some space above it.
class ParametersAddButton : public QWidget {
    Q_OBJECT

public:
    // `label` is already translated.
    ParametersAddButton(const QString &label, std::function<void()> onPressed, int topSpacing = 0,
                        QWidget *parent = nullptr);

    AppSecondaryButtonExpanded *button() const { return button_; }

private:
    AppSecondaryButtonExpanded *button_;
};

} // namespace features::parameters
