#include "host/font_configuration_warm_up.h"

#if defined(_WIN32)
namespace host {
FontConfigurationWarmUp::FontConfigurationWarmUp() = default;
FontConfigurationWarmUp::~FontConfigurationWarmUp() = default;
} // namespace host
#else
#include <dlfcn.h>

namespace host {

namespace {

using FontConfigInit = int (*)();

// Looked up among the libraries already loaded (the GUI library brings it in), so the program
// takes on no dependency of its own.
FontConfigInit loadedFontConfigInit()
{
    return reinterpret_cast<FontConfigInit>(dlsym(RTLD_DEFAULT, "FcInit"));
}

} // namespace

FontConfigurationWarmUp::FontConfigurationWarmUp()
{
    if (const FontConfigInit init = loadedFontConfigInit())
        thread_ = std::thread([init] { init(); });
}

FontConfigurationWarmUp::~FontConfigurationWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace host
#endif
