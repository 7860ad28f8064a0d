#pragma once

#include <QString>

enum class AppShellChromeScrollAction { show, hide, none };

QString toString(AppShellChromeScrollAction action);
