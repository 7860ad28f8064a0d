#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// A transparent cover that swallows every pointer event (and, unless told otherwise, every key)
// that reaches it, so nothing under it can be used while a page runs work the user must not
// interrupt. Created hidden; the page shows it over its whole area and hides it again.
class AppInputBlocker : public QWidget {
public:
    enum class Keys { blocked, passed };

    AppInputBlocker(QWidget *parent, const QString &objectName, Keys keys = Keys::blocked);

protected:
    bool event(QEvent *event) override;

private:
    Keys keys_;
};

} // namespace common
