#include "ui/utils/app_keyboard.h"

#include "ui/navigation/app_route.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace ui {

namespace {

constexpr const char *kDefaultButtonProperty = "korvalineDefaultButton";
constexpr const char *kDefaultScopeProperty = "korvalineDefaultButtonForm";
constexpr const char *kNoFieldFocusProperty = "korvalineOpensWithoutFieldFocus";

bool g_keyboardDriven = false;

// Enter on a focused button presses it, as Space does: the desktop's convention, which the
// toolkit keeps for its own push buttons only. A check box or a switch keeps Enter for the form's
// default button.
bool pressesFocusedButton(QObject *watched, const QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || event->isAutoRepeat())
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || button->isCheckable() || qobject_cast<QPushButton *>(button))
        return false;
    if (button->isEnabled())
        button->click();
    return true;
}

class InputFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            g_keyboardDriven = true;
            if (pressesFocusedButton(watched, static_cast<QKeyEvent *>(event)))
                return true;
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

void AppKeyboard::setOpensWithoutFieldFocus(QWidget *page)
{
    if (page)
        page->setProperty(kNoFieldFocusProperty, true);
}

bool AppKeyboard::opensWithFieldFocus(const QWidget *page)
{
    return page && !page->property(kNoFieldFocusProperty).toBool();
}

void AppKeyboard::setDefaultButton(QAbstractButton *button, QWidget *form)
{
    if (!button)
        return;
    button->setProperty(kDefaultButtonProperty, true);
    button->setProperty(kDefaultScopeProperty, QVariant::fromValue<QObject *>(form));
}

bool AppKeyboard::isDefaultButton(const QAbstractButton *button)
{
    return button && button->property(kDefaultButtonProperty).toBool();
}

QAbstractButton *AppKeyboard::defaultButtonFor(QWidget *root, QWidget *focused)
{
    if (!root)
        return nullptr;
    // The form the focus is in decides (a password section inside a user form has its own): of
    // the default buttons whose form holds the focus, the one of the innermost form.
    QAbstractButton *chosen = nullptr;
    int chosenDepth = -1;
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!isDefaultButton(button) || !button->isVisibleTo(root) || !button->isEnabled())
            continue;
        const auto *scope = qobject_cast<QWidget *>(button->property(kDefaultScopeProperty).value<QObject *>());
        int depth = 0;
        if (scope) {
            // The focus in the form, or on what holds the whole form (a popup's own layer).
            const bool reaches = !focused || scope == focused || scope->isAncestorOf(focused) || focused->isAncestorOf(scope);
            if (!reaches)
                continue;
            for (const QWidget *w = scope; w && w != root; w = w->parentWidget())
                ++depth;
        }
        if (depth > chosenDepth) {
            chosen = button;
            chosenDepth = depth;
        }
    }
    return chosen;
}

QAbstractButton *AppKeyboard::defaultButtonFor(QWidget *focused)
{
    // The route the field is on: the navigator marks each route's widget.
    QWidget *root = focused;
    while (root && !root->property(AppRoute::routeProperty).isValid())
        root = root->parentWidget();
    return defaultButtonFor(root ? root : (focused ? focused->window() : nullptr), focused);
}

bool AppKeyboard::pressDefaultButton(QWidget *root)
{
    QAbstractButton *button = defaultButtonFor(root, QApplication::focusWidget());
    if (!button)
        return false;
    button->click();
    return true;
}

} // namespace ui
