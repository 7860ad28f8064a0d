#pragma once

#include "features/calculator/models/configurator_template.h"
#include "features/features_namespace.h"

#include <QWidget>

namespace features::calculator {

class ConfiguratorLineText;
class ConfiguratorTemplateDimensionSummary;

// A template's size at a glance: the volume badge and, beside it, length, width and height in
// modules and metres.
class ConfiguratorTemplateGeometrySummary : public QWidget {
    Q_OBJECT

public:
    ConfiguratorTemplateGeometrySummary(const ConfiguratorTemplate &value, const QString &volumeText,
                                        QWidget *parent = nullptr);

    // Shows another template (the editor's draft as it changes).
    void setTemplate(const ConfiguratorTemplate &value, const QString &volumeText);

    // Length, width and height as shown.
    QStringList dimensionTexts() const;
    QString volumeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ConfiguratorLineText *volume_;
    QList<ConfiguratorTemplateDimensionSummary *> lines_;
};

} // namespace features::calculator
