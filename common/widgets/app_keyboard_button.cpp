/*
 * Turns Return and the keypad's Enter into click(), which does nothing on a disabled button, and
 * leaves other keys to QAbstractButton.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_keyboard_button.h"

#include <QKeyEvent>

namespace common {

AppKeyboardButton::AppKeyboardButton(QWidget *parent)
    : QAbstractButton(parent)
{
}

void AppKeyboardButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace common
