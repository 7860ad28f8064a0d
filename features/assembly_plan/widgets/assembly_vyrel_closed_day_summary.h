#pragma once

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::assembly_plan {

// Why a day is closed, in red on a red tint, under the day's header. A tap opens the block.
class AssemblyVyrelClosedDaySummary : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelClosedDaySummary(const AssemblyReservation &dayBlock, std::function<void()> onTap,
                                  QWidget *parent = nullptr);

    const AssemblyReservation &dayBlock() const { return dayBlock_; }
    const QString &text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AssemblyReservation dayBlock_;
    QString text_;
    std::function<void()> onTap_;
};

} // namespace features::assembly_plan
