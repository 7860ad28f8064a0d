#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

namespace common { class AppElidedLabel; }

namespace features::reporting {

class ReportingClampedText;

// One figure on a tinted tile: its name in small muted print (up to three lines) over the value.
class ReportingStatCard : public QWidget {
    Q_OBJECT

public:
    ReportingStatCard(const QString &labelKey, const QString &valueText, QWidget *parent = nullptr);

    const QString &labelKey() const { return labelKey_; }
    QString labelText() const;
    QString valueText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString labelKey_;
    ReportingClampedText *label_;
    AppElidedLabel *value_;
};

} // namespace features::reporting
