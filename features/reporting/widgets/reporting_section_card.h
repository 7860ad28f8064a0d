#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

namespace features::reporting {

// A report card: the small title above a card that holds the figures.
class ReportingSectionCard : public QWidget {
    Q_OBJECT

public:
    ReportingSectionCard(const QString &titleKey, QWidget *child, QWidget *parent = nullptr);

    const QString &titleKey() const { return titleKey_; }
    QWidget *child() const { return child_; }

private:
    QString titleKey_;
    QWidget *child_;
};

} // namespace features::reporting
