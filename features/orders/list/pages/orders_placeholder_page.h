#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace features::orders {

// A screen of the orders feature that is not built yet, pushed where it will open: its title and
// a back action over an empty body. The order card and the assembly plan link open it until the
// application installs the real screens.
class OrdersPlaceholderPage : public QWidget {
    Q_OBJECT

public:
    OrdersPlaceholderPage(const QString &title, std::optional<QString> subtitle, QWidget *parent = nullptr);

    // Completes when the page is closed.
    static QCoro::Task<void> open(QWidget *context, QString title, std::optional<QString> subtitle);
};

} // namespace features::orders
