#pragma once

#include "common/widgets/app_keyboard_button.h"
#include "features/features_namespace.h"

#include <functional>

namespace features::offers {

// A step or reset chip under a percent counter: a bordered rounded box with a centred label.
// A disabled chip looks dimmed and ignores taps and Enter.
class PaPresetChip : public AppKeyboardButton {
    Q_OBJECT

public:
    // `alert`: the label in the warning red (the reset chips).
    PaPresetChip(std::function<void()> onTap, bool alert = false, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    std::function<void()> onTap_;
    bool alert_;
};

} // namespace features::offers
