#pragma once

#include <thread>

namespace host {

// Loads the system's font configuration on a thread of its own while the window, the module and
// the start-up steps are being prepared. Reading that configuration (dozens of XML files and the
// font caches) is the largest single cost before the first frame, and the first text laid out
// waits for it; the font library keeps one configuration for the process, so whichever of this
// thread and the first text comes second finds it ready (or, racing, builds one that is
// dropped). Nothing happens where that library is not in the process.
class FontConfigurationWarmUp {
public:
    FontConfigurationWarmUp();
    // Waits for the thread, so it never outlives the program's own teardown.
    ~FontConfigurationWarmUp();

    FontConfigurationWarmUp(const FontConfigurationWarmUp &) = delete;
    FontConfigurationWarmUp &operator=(const FontConfigurationWarmUp &) = delete;

    bool started() const { return thread_.joinable(); }

private:
    std::thread thread_;
};

} // namespace host
