/*
 * Ends text entry by clearing the focus and committing and hiding the input method, then flushes
 * pending repaints.
 */
#include "ui/utils/active_text_input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

#include <chrono>

namespace ui {

QCoro::Task<void> detachActiveTextInput()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (QInputMethod *inputMethod = QGuiApplication::inputMethod()) {
        inputMethod->commit();
        inputMethod->hide();
    }
    // Even a zero sleep returns to the event loop, so the caller resumes a turn later.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace ui
