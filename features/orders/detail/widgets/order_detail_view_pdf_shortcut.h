#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::orders {

// The one-row "view PDF" shortcut of the accounting and work-order screens; while busy it shows
// so and takes no taps.
class OrderDetailViewPdfShortcut : public QWidget {
    Q_OBJECT

public:
    OrderDetailViewPdfShortcut(bool busy, std::function<void()> onPressed, QWidget *parent = nullptr);
};

} // namespace features::orders
