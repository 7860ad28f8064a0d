#pragma once

#include "features/calculator/models/configurator_template.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace features::calculator {

// The administration's list of the firm's templates, one line each (volume, description and
// size), for the pricing parameters. A tap on a line asks to delete its template. The page that
// shows the card starts the template watch when it opens.
class ConfiguratorTemplatesParametersCard : public QWidget {
    Q_OBJECT

public:
    explicit ConfiguratorTemplatesParametersCard(QWidget *parent = nullptr);

    // The line texts as shown, in order.
    QStringList rowTexts() const;

    // Asks for confirmation, then deletes the template while `row` is still shown.
    static QCoro::Task<void> deleteTemplate(QWidget *row, ConfiguratorTemplate value);

private:
    void rebuild();

    QVBoxLayout *column_;
};

} // namespace features::calculator
