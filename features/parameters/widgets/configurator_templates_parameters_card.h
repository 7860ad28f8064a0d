#pragma once

#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/calculator/models/configurator_template.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace features::parameters {

class ParametersTappableListRow;

// One template of the firm in the administration list: volume, description (when not blank) and
// size on one line, cut short when it does not fit. A tap asks to delete the template.
class ConfiguratorTemplateParametersRow : public QWidget {
    Q_OBJECT

public:
    ConfiguratorTemplateParametersRow(const calculator::ConfiguratorTemplateEntry &entry, const QString &languageCode,
                                      std::function<void()> onTap, QWidget *parent = nullptr);

    const QString &text() const { return text_; }
    ParametersTappableListRow *tapTarget() const { return tap_; }

private:
    QString text_;
    ParametersTappableListRow *tap_;
};

// The firm's templates for the pricing parameters: what the shared template watch holds, smaller
// tanks first, rebuilt whenever the list, its loading state or its failure changes. Templates are
// only deleted here; they are made in the configurator.
class ConfiguratorTemplatesParametersCard : public QWidget {
    Q_OBJECT

public:
    explicit ConfiguratorTemplatesParametersCard(QWidget *parent = nullptr);

    QList<ConfiguratorTemplateParametersRow *> rows() const;
    // The line texts as shown, in order.
    QStringList rowTexts() const;

    // Asks for confirmation, then deletes the template while `row` is still shown. A failed
    // delete reaches the caller (the application's error handler for a tap); the row then stays,
    // since only the watch removes it.
    static QCoro::Task<void> deleteTemplate(QWidget *row, calculator::ConfiguratorTemplate value);

private:
    void rebuild();

    QVBoxLayout *column_;
};

} // namespace features::parameters
