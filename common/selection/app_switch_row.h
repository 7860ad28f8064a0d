#pragma once

#include "common/common_namespace.h"

#include <QMargins>
#include <QWidget>

#include <functional>

class QLabel;

namespace common {

class AppSwitch;

// A labelled on/off row: the title (and an optional subtitle) beside a switch. The switch is
// enabled exactly when a change action is given.
class AppSwitchRow : public QWidget {
    Q_OBJECT

public:
    AppSwitchRow(QWidget *title, QWidget *subtitle, bool value, std::function<void(bool)> onChanged,
                 QMargins outerInset = QMargins(), QWidget *parent = nullptr);

    // The translated title (12 px, semibold) or description (11 px, muted) of a settings row,
    // following the theme and the language.
    static QLabel *text(const QString &key, bool title);

    AppSwitch *switchControl() const { return switch_; }
    void setValue(bool value);

private:
    AppSwitch *switch_;
};

} // namespace common
