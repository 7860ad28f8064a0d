#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::calculator {

class ConfiguratorLineText;

// One line of a template's size: a caption ("Length") and, 4 px on, its value text, scaled down
// to fit the line.
class ConfiguratorTemplateDimensionSummary : public QWidget {
    Q_OBJECT

public:
    ConfiguratorTemplateDimensionSummary(const QString &labelKey, const QString &value, QWidget *parent = nullptr);

    QString valueText() const;
    void setValueText(const QString &value);

private:
    ConfiguratorLineText *value_;
};

} // namespace features::calculator
