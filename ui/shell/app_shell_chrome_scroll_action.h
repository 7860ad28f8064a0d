/*
 * Names the three possible results of a chrome scroll decision.
 */
#pragma once

#include "ui/ui_namespace.h"

#include <QString>

namespace ui {

enum class AppShellChromeScrollAction { show, hide, none };

QString toString(AppShellChromeScrollAction action);

} // namespace ui
