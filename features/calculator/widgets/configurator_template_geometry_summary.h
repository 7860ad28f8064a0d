#pragma once

#include "features/calculator/models/configurator_template.h"

#include <QWidget>

namespace features::calculator {

// A template's size at a glance: the volume badge and, beside it, length, width and height in
// modules and metres.
class ConfiguratorTemplateGeometrySummary : public QWidget {
    Q_OBJECT

public:
    ConfiguratorTemplateGeometrySummary(const ConfiguratorTemplate &value, const QString &volumeText,
                                        QWidget *parent = nullptr);

    // Length, width and height as shown.
    QStringList dimensionTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace features::calculator
