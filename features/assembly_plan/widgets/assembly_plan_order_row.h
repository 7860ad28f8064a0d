#pragma once

#include "common/widgets/app_keyboard_button.h"
#include "features/features_namespace.h"

#include <QString>

#include <functional>

class QLabel;

namespace features::assembly_plan {

// One order in a list of the plan's sheets: a leading badge column, the customer in semi-bold
// and a muted line under it; the whole row is one button.
class AssemblyPlanOrderRow : public AppKeyboardButton {
    Q_OBJECT

public:
    AssemblyPlanOrderRow(QWidget *prefix, const QString &title, const QString &subtitle, int titleLines,
                         std::function<void()> onTap, QWidget *parent = nullptr);

    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString title_;
    QString subtitle_;
    bool hovered_ = false;
};

} // namespace features::assembly_plan
