#pragma once

#include "common/widgets/app_loading_secondary_button.h"
#include "features/features_namespace.h"

#include <functional>

namespace features::orders {

// Starts a revision request from the order detail: a secondary button 44 high whose icon and
// label give way to a small spinner while a revision is being started, when it takes no taps.
class OrderRevisionRequestButton : public AppLoadingSecondaryButton {
    Q_OBJECT

public:
    OrderRevisionRequestButton(bool busy, std::function<void()> onPressed, QWidget *parent = nullptr);
};

} // namespace features::orders
