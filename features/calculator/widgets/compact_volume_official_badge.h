#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::calculator {

// The red "official" chip of a tank for an official project.
class CompactVolumeOfficialBadge : public QWidget {
    Q_OBJECT

public:
    explicit CompactVolumeOfficialBadge(QWidget *parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    QString text_;
};

} // namespace features::calculator
