#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

namespace features::parameters {

class ConfiguratorTemplatesParametersCard;

// The firm's configurator templates, each with its volume and size, for a manager to delete the
// ones no longer wanted. The list is the process's shared template watch, started when the page
// opens and left running when it closes.
class ParametersConfiguratorTemplatesPage : public QWidget {
    Q_OBJECT

public:
    explicit ParametersConfiguratorTemplatesPage(QWidget *parent = nullptr);
    ~ParametersConfiguratorTemplatesPage() override;

    // Pushes the page when the signed-in user may edit the prices; otherwise only the refusal.
    static QCoro::Task<void> open(QWidget *context);

    // None when the page refused the user.
    ConfiguratorTemplatesParametersCard *card() const { return card_; }

private:
    ConfiguratorTemplatesParametersCard *card_ = nullptr;
};

} // namespace features::parameters
