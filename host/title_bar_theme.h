#pragma once

#include <cstdint>
#include <optional>

class QWidget;

namespace host {

// The title bar follows the system's colour mode for apps ("AppsUseLightTheme": 0 is dark),
// not the theme chosen inside the application. Nothing read means the bar keeps its look.
std::optional<bool> DarkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// Applies the rule to the window's title bar where the platform lets a program choose it.
void ApplyTitleBarTheme(QWidget *window);

} // namespace host
