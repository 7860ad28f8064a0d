#pragma once

#include "common/common_namespace.h"

#include <QMargins>
#include <QWidget>

#include <functional>

namespace common {

class AppSwitch;

// A labelled on/off row: the title (and an optional subtitle) beside a switch. The switch is
// enabled exactly when a change action is given.
class AppSwitchRow : public QWidget {
    Q_OBJECT

public:
    AppSwitchRow(QWidget *title, QWidget *subtitle, bool value, std::function<void(bool)> onChanged,
                 QMargins outerInset = QMargins(), QWidget *parent = nullptr);

    AppSwitch *switchControl() const { return switch_; }
    void setValue(bool value);

private:
    AppSwitch *switch_;
};

} // namespace common
