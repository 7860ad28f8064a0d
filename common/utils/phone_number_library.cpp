#include "common/common_namespace.h"
#include "common/utils/phone_number_library.h"

#include "cloud/deferred_module.h"

#include <atomic>

namespace common {

namespace {

std::atomic<const char *> moduleFile{"libkorvaline_phone_numbers.so"};

} // namespace

const PhoneNumberLibrary *PhoneNumberLibrary::instance()
{
    // Reading one stored number asks the rules dozens of times; each thread resolves the entry
    // point once per module file instead of taking the loader's lock every time.
    thread_local const char *resolvedFile = nullptr;
    thread_local const PhoneNumberLibrary *resolved = nullptr;
    const char *file = moduleFile.load(std::memory_order_acquire);
    if (file != resolvedFile) {
        resolved = cloud::DeferredModule::interface<const PhoneNumberLibrary>(
            file, "korvaline_phone_numbers_api");
        resolvedFile = file;
    }
    return resolved;
}

void PhoneNumberLibrary::useModuleFile(const char *fileName)
{
    moduleFile.store(fileName, std::memory_order_release);
}

} // namespace common
