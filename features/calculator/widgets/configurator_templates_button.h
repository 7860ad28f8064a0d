#pragma once

#include "common/widgets/app_secondary_button.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::calculator {

// The configurator's way to its templates: opens the chooser once the list is being watched,
// and the create form when the chooser asks for a new template.
class ConfiguratorTemplatesButton : public AppSecondaryButton {
    Q_OBJECT

public:
    static constexpr qreal kHeight = 36;

    explicit ConfiguratorTemplatesButton(QWidget *parent = nullptr);

    // The create form on the configurator's current size, with an empty description.
    static QCoro::Task<void> showCreateEditor(QWidget *context);

private:
    QCoro::Task<void> openTemplatesFlow();
};

} // namespace features::calculator
