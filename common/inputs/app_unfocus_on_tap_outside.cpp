#include "common/common_namespace.h"
#include "common/inputs/app_unfocus_on_tap_outside.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace common {

namespace {

bool isTextInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget);
}

class TapOutsideWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        QWidget *focused = QApplication::focusWidget();
        auto *target = qobject_cast<QWidget *>(watched);
        if (!focused || !target || !isTextInput(focused))
            return false;
        // Presses inside the focused input (or on its own children, such as a clear button)
        // keep the focus; so do presses on another text input, which takes it over itself.
        if (target == focused || focused->isAncestorOf(target) || isTextInput(target)
            || (target->parentWidget() && isTextInput(target->parentWidget())))
            return false;
        // Wrappers of the input (its frame, its suffix buttons) belong to it too.
        for (QWidget *w = focused->parentWidget(); w; w = w->parentWidget()) {
            if (w->property("korvalineFieldFrame").toBool()) {
                if (w == target || w->isAncestorOf(target))
                    return false;
                break;
            }
        }
        appUnfocusOnTapOutside();
        return false;
    }
};

} // namespace

void appUnfocusOnTapOutside()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isTextInput(focused))
        focused->clearFocus();
}

void appInstallUnfocusOnTapOutside()
{
    static TapOutsideWatcher *watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new TapOutsideWatcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace common
