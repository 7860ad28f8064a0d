#pragma once

#include "features/features_namespace.h"

#include <QStringList>
#include <QWidget>

class QLabel;

namespace features::calculator {

// The amber notice shown in place of the price while the tank is too tall for its footprint:
// why, and that no price can be calculated.
class CompactVolumeWarningBanner : public QWidget {
    Q_OBJECT

public:
    explicit CompactVolumeWarningBanner(QWidget *parent = nullptr);

    void setMessages(const QStringList &messages);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *text_;
};

} // namespace features::calculator
