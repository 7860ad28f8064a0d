#pragma once

#include "common/common_namespace.h"

#include <QAbstractButton>

namespace common {

// A button drawn by its subclass that the keyboard presses too: Space (the toolkit's own) and
// Enter both click it once it has the focus.
class AppKeyboardButton : public QAbstractButton {
public:
    explicit AppKeyboardButton(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace common
