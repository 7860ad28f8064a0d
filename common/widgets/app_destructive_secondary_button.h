#pragma once

#include "common/common_namespace.h"
#include "common/widgets/vyrel_button.h"

namespace common {

// An outline action in the destructive colour, for deleting and cancelling things.
class AppDestructiveSecondaryButton : public VyrelButton {
    Q_OBJECT

public:
    AppDestructiveSecondaryButton(std::function<void()> onPressed, const QString &text,
                                  std::optional<AppIconData> leadingIcon = std::nullopt,
                                  QWidget *parent = nullptr);
};

} // namespace common
