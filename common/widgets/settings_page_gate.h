#pragma once

#include "common/common_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace common {

// The access check of a gated settings page: before it is opened, and again when the page
// is built anyway. A refusal says why (the translation key `messageKey`) and reads nothing.
class SettingsPageGate {
public:
    // When `allowed` is false: shows the message and closes `page` once the current event has been
    // handled; returns true (the page must not load). Otherwise returns false.
    static bool refuse(QWidget *page, bool allowed, const QString &messageKey);
    // Pushes the page `build` makes above `context` and completes when it is closed; only the
    // message when `allowed` is false.
    static QCoro::Task<void> open(QWidget *context, bool allowed, QString messageKey, std::function<QWidget *()> build);
};

} // namespace common
