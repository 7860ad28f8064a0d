#pragma once

#include "features/features_namespace.h"

#include <QMargins>
#include <QWidget>

namespace common {
class DashboardListCard;
}

namespace features::calculator {

// The titled frame of every configurator section: an upper-case caption (with an optional
// control at its right end) and, 4 px below, a list card without border holding the content.
class TcDashboardPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QMargins defaultInsets() { return QMargins(16, 16, 16, 16); }

    TcDashboardPanel(const QString &titleKey, QWidget *content, QWidget *trailing = nullptr,
                     QMargins insets = defaultInsets(), QWidget *parent = nullptr);

    QWidget *content() const { return content_; }
    common::DashboardListCard *card() const { return card_; }

private:
    QWidget *content_;
    common::DashboardListCard *card_;
};

} // namespace features::calculator
