#pragma once

#include "features/calculator/models/revision_request_context.h"

#include <QWidget>

#include <optional>

namespace features::calculator {

class TankConfiguratorActionsPanel : public QWidget {
    Q_OBJECT

public:
    explicit TankConfiguratorActionsPanel(std::optional<RevisionRequestContext> revision, QWidget *parent = nullptr);
};

} // namespace features::calculator
