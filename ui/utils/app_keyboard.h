#pragma once

#include "ui/ui_namespace.h"

class QAbstractButton;
class QWidget;

namespace ui {

// The desktop's keyboard conventions, shared by the navigator and the controls: a focus ring
// shown only while the keyboard drives (as browsers do for :focus-visible), the first field of a
// form or a sheet focused when it opens, and a default button that Enter presses.
class AppKeyboard {
public:
    // Whether `widget` holds the focus and the user's last input came from the keyboard: a
    // control draws its focus ring then, and not after a click.
    static bool showsFocusRing(const QWidget *widget);
    // Notes the user's last kind of input; installed once on the application by the first call
    // of `showsFocusRing`, and by the navigator.
    static void followInput();

    // The first text input under `root` in the tab order (visible, enabled, editable); null
    // when there is none.
    static QWidget *firstField(QWidget *root);
    // Focuses the first text input under `root`; whether there was one.
    static bool focusFirstField(QWidget *root);
    // A page that is no form (the shell, whose tabs hold the configurator's inputs and the lists'
    // search fields) opens with the focus on itself, not in a field a stray key would change.
    static void setOpensWithoutFieldFocus(QWidget *page);
    static bool opensWithFieldFocus(const QWidget *page);

    // The button Enter presses when the focus is in a text field, or anywhere else that does
    // not take Enter itself: within `form` (a section with its own button inside a larger form)
    // or, without one, anywhere in the route it belongs to.
    static void setDefaultButton(QAbstractButton *button, QWidget *form = nullptr);
    static bool isDefaultButton(const QAbstractButton *button);
    // The default button under `root` that Enter presses with the focus on `focused`: visible
    // and enabled, the one of the innermost form that holds the focus; null when there is none.
    static QAbstractButton *defaultButtonFor(QWidget *root, QWidget *focused);
    // The same within the route that `focused` is on.
    static QAbstractButton *defaultButtonFor(QWidget *focused);
    // Presses the default button under `root` for the focused widget; whether there was one.
    static bool pressDefaultButton(QWidget *root);
};

} // namespace ui
