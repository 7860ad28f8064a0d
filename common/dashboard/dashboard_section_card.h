#pragma once

#include "common/common_namespace.h"

#include <QMargins>
#include <QString>
#include <QWidget>

namespace common {

// A titled group of a page, drawn like every settings group: the small upper-case caption above
// a card that holds the content.
class DashboardSectionCard : public QWidget {
    Q_OBJECT

public:
    DashboardSectionCard(const QString &titleKey, QWidget *child, QMargins contentInsets = QMargins(16, 12, 16, 12),
                         QWidget *parent = nullptr);

    const QString &titleKey() const { return titleKey_; }
    QWidget *child() const { return child_; }

private:
    QString titleKey_;
    QWidget *child_;
};

} // namespace common
