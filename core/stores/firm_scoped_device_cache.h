#pragma once

#include "core/stores/firm_cache_key.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace core {

// A repository's records in the device's preferences, under the key `Cache::kStorageKey`.
//
// In the local-only mode the entry under that key is the whole store. Behind the back end it is
// only a copy of one firm's records: its key carries the company and product ids (FirmCacheKey),
// every other firm's entry is dropped as soon as this one is used, and a session's end drops them
// all, so one firm's records never answer for another's.
template <typename Cache>
class FirmScopedDeviceCache {
public:
    enum class Scope {
        // The local-only mode's own store.
        device,
        // The copy of the back end's records, for the tenant active at each call.
        firm,
    };

    Scope scope() const { return scope_; }

    // Drops the entries of every firm (a session ended); the local-only mode's own entry stays.
    static void clearFirmCaches() { FirmCacheKey::clearAll(baseKey()); }

protected:
    explicit FirmScopedDeviceCache(Scope scope)
        : scope_(scope)
    {
    }

    // The preference key for this call; none while a firm-scoped cache has no tenant to belong
    // to (then nothing is read or written).
    std::optional<QString> storageKey() const
    {
        if (scope_ == Scope::device)
            return baseKey();
        return FirmCacheKey::forCurrentFirm(baseKey());
    }

    // A watch of the device's copy: nothing else changes it behind the repository's back, so the
    // watch delivers the one `reading` and ends; a failed read ends it with
    // `onError(error, true)`. Returns the watch's flag: false once it ended, and a cancel that
    // sets it false first silences both callbacks.
    template <typename Value, typename OnValue, typename OnError>
    static std::shared_ptr<bool> deliverOnce(QCoro::Task<Value> reading, OnValue onValue, OnError onError)
    {
        auto active = std::make_shared<bool>(true);
        deliver(std::move(reading), std::move(onValue), std::move(onError), active);
        return active;
    }

private:
    static QString baseKey() { return QString::fromLatin1(Cache::kStorageKey); }

    template <typename Value, typename OnValue, typename OnError>
    static QCoro::Task<void> deliver(QCoro::Task<Value> reading, OnValue onValue, OnError onError,
                                     std::shared_ptr<bool> active)
    {
        std::exception_ptr failure;
        try {
            const Value value = co_await std::move(reading);
            if (*active) {
                *active = false;
                if (onValue)
                    onValue(value);
            }
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (*active) {
            *active = false;
            if (onError)
                onError(failure, true);
        }
    }

    Scope scope_;
};

} // namespace core
