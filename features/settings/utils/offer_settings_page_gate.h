#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace features::settings {

// The access check both offer settings pages make: before they are opened, and again when a page
// is built anyway. A refusal says why (the translation key `messageKey`) and reads nothing.
class OfferSettingsPageGate {
public:
    // When `allowed` is false: shows the message and closes `page` once the current event has been
    // handled; returns true (the page must not load). Otherwise returns false.
    static bool refuse(QWidget *page, bool allowed, const QString &messageKey);
    // Pushes the page `build` makes above `context` and completes when it is closed; only the
    // message when `allowed` is false.
    static QCoro::Task<void> open(QWidget *context, bool allowed, QString messageKey, std::function<QWidget *()> build);
};

} // namespace features::settings
