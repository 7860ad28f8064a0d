#include "ui/utils/app_keyboard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ui {

namespace {

constexpr const char *kDefaultButtonProperty = "korvalineDefaultButton";

bool g_keyboardDriven = false;

class InputFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            g_keyboardDriven = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            g_keyboardDriven = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

bool isEditable(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return false;
}

} // namespace

void AppKeyboard::followInput()
{
    static InputFollower *follower = nullptr;
    if (follower || !qApp)
        return;
    follower = new InputFollower(qApp);
    qApp->installEventFilter(follower);
}

bool AppKeyboard::showsFocusRing(const QWidget *widget)
{
    followInput();
    return widget && widget->hasFocus() && g_keyboardDriven;
}

QWidget *AppKeyboard::firstField(QWidget *root)
{
    if (!root)
        return nullptr;
    // The focus chain is the tab order; it runs through the whole window, so it is walked from
    // the root until it leaves the root's descendants for good (it comes back round to the root).
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w))
            continue;
        if (isEditable(w) && w->isVisibleTo(root) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

bool AppKeyboard::focusFirstField(QWidget *root)
{
    QWidget *field = firstField(root);
    if (!field)
        return false;
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

void AppKeyboard::setDefaultButton(QAbstractButton *button, bool isDefault)
{
    if (button)
        button->setProperty(kDefaultButtonProperty, isDefault);
}

bool AppKeyboard::isDefaultButton(const QAbstractButton *button)
{
    return button && button->property(kDefaultButtonProperty).toBool();
}

bool AppKeyboard::pressDefaultButton(QWidget *root)
{
    if (!root)
        return false;
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (isDefaultButton(button) && button->isVisibleTo(root) && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace ui
