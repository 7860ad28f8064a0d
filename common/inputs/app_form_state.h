#pragma once

#include "common/common_namespace.h"

#include <QPointer>
#include <QWidget>

namespace common {

// A form: the inputs in form mode below one widget. Validating runs every field's validator and
// shows each message; nothing validates while the user types.
class AppFormState {
public:
    explicit AppFormState(QWidget *form);

    QWidget *form() const { return form_; }
    // Every form-mode field below the form, in layout order; true when all are valid.
    bool validate();

private:
    QPointer<QWidget> form_;
};

} // namespace common
