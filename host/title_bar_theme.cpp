/*
 * Matches a window's title bar to the Windows colour setting for apps: ApplyTitleBarTheme reads
 * the registry value, DarkTitleBarFor decides, and the answer goes to the desktop window manager.
 * On other systems nothing is changed.
 */
#include "host/title_bar_theme.h"

#include <QWidget>

#if defined(Q_OS_WIN)
#include <dwmapi.h>
#include <windows.h>
#endif

namespace host {

std::optional<bool> DarkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    // 0 gives true; 1, or any other number, gives false.
    return *appsUseLightTheme == 0;
}

void ApplyTitleBarTheme(QWidget *window)
{
#if defined(Q_OS_WIN)
    if (!window)
        return;
    DWORD value = 0;
    DWORD size = sizeof(value);
    std::optional<std::uint32_t> appsUseLightTheme;
    // The type flag accepts a DWORD only, so a missing value or one of another type leaves the
    // optional empty and the title bar untouched.
    if (::RegGetValueW(HKEY_CURRENT_USER,
                       L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                       L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size)
        == ERROR_SUCCESS)
        appsUseLightTheme = value;
    const std::optional<bool> dark = DarkTitleBarFor(appsUseLightTheme);
    if (!dark)
        return;
    const BOOL enable = *dark ? TRUE : FALSE;
    constexpr DWORD kUseImmersiveDarkMode = 20;
    ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kUseImmersiveDarkMode,
                            &enable, sizeof(enable));
#else
    // Window managers elsewhere draw the frame in the desktop's own colours.
    Q_UNUSED(window);
#endif
}

} // namespace host
