#pragma once

#include "features/features_namespace.h"

#include <QMargins>

class QWidget;

namespace features::settings {

class SettingsUiLayoutConstants {
public:
    // The scroll insets of settings lists: 8 at the sides, 20 on top, none below, plus the
    // window's safe area at top and bottom.
    static QMargins listScrollPaddingOf(const QWidget *context);
};

} // namespace features::settings
