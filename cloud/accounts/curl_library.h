#pragma once

#include "cloud/cloud_export.h"

#include <curl/curl.h>

#include <QString>

#include <optional>

namespace cloud {

// The few libcurl entry points the mail sender calls, resolved when the first mail goes out
// instead of bound when the back end is loaded: mail is rare, and libcurl with the twenty-odd
// libraries it pulls in would otherwise be loaded on every start.
class KORVALINE_CLOUD_EXPORT CurlLibrary {
public:
    // The process's libcurl, loaded and globally initialised once; null when it cannot be
    // loaded. Safe to call from several threads.
    static const CurlLibrary *instance();

    // The library in `fileName` (a name the dynamic loader resolves, such as "libcurl.so.4"),
    // or nothing when it cannot be loaded or lacks one of the entry points.
    static std::optional<CurlLibrary> open(const QString &fileName);

    CURLcode (*globalInit)(long flags) = nullptr;
    CURL *(*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL *handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL *handle) = nullptr;
    void (*easyCleanup)(CURL *handle) = nullptr;
    const char *(*easyStrerror)(CURLcode code) = nullptr;
    curl_slist *(*slistAppend)(curl_slist *list, const char *text) = nullptr;
    void (*slistFreeAll)(curl_slist *list) = nullptr;
};

} // namespace cloud
