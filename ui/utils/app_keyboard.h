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

    // The button Enter presses when the focus is in a text field, or anywhere else that does
    // not take Enter itself, of the form or popup it belongs to.
    static void setDefaultButton(QAbstractButton *button, bool isDefault = true);
    static bool isDefaultButton(const QAbstractButton *button);
    // Presses the default button under `root` that is visible and enabled; whether one was.
    static bool pressDefaultButton(QWidget *root);
};

} // namespace ui
