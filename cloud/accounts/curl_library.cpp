#include "cloud/accounts/curl_library.h"

#include <QLibrary>

namespace cloud {

namespace {

// The soname of the libcurl ABI the sender is written against.
constexpr auto kCurlFileName = "libcurl.so.4";

template <typename Function>
bool resolve(QLibrary &library, const char *symbol, Function &target)
{
    target = reinterpret_cast<Function>(library.resolve(symbol));
    return target != nullptr;
}

} // namespace

std::optional<CurlLibrary> CurlLibrary::open(const QString &fileName)
{
    QLibrary library(fileName);
    // The library stays loaded for the rest of the process: its global state is initialised once
    // and the resolved pointers are kept.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return std::nullopt;
    CurlLibrary curl;
    const bool complete = resolve(library, "curl_global_init", curl.globalInit)
        && resolve(library, "curl_easy_init", curl.easyInit)
        && resolve(library, "curl_easy_setopt", curl.easySetopt)
        && resolve(library, "curl_easy_perform", curl.easyPerform)
        && resolve(library, "curl_easy_cleanup", curl.easyCleanup)
        && resolve(library, "curl_easy_strerror", curl.easyStrerror)
        && resolve(library, "curl_slist_append", curl.slistAppend)
        && resolve(library, "curl_slist_free_all", curl.slistFreeAll);
    if (!complete)
        return std::nullopt;
    return curl;
}

const CurlLibrary *CurlLibrary::instance()
{
    static const std::optional<CurlLibrary> loaded = [] {
        std::optional<CurlLibrary> curl = open(QString::fromLatin1(kCurlFileName));
        // A failed global start shows as a handle that cannot be made, on each attempt.
        if (curl)
            curl->globalInit(CURL_GLOBAL_DEFAULT);
        return curl;
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace cloud
