/*
 * Keeps the saved window placement as one binary registry value under the current user's hive.
 * Both methods open the key, transfer the raw bytes and close the key before judging the result,
 * so no handle outlives a call. The bytes are not interpreted here; WindowPlacement::fromBytes
 * does that. The include stands above the guard because Q_OS_WIN comes from the Qt headers it
 * brings in.
 */
#include "host/window_placement.h"

#if defined(Q_OS_WIN)

#include <windows.h>

namespace host {

namespace {

constexpr wchar_t kWindowKey[] = L"Software\\Korvaline\\Window";
constexpr wchar_t kPlacementValue[] = L"Placement";

class RegistryPlacementStore final : public PlacementStore {
public:
    std::optional<QByteArray> read() const override
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, kWindowKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        // The buffer holds exactly one record. A longer value makes the query fail with
        // ERROR_MORE_DATA and so reads as missing.
        QByteArray bytes(WindowPlacement::kRecordSize, '\0');
        DWORD type = 0;
        DWORD size = WindowPlacement::kRecordSize;
        const LSTATUS status = ::RegQueryValueExW(key, kPlacementValue, nullptr, &type,
                                                  reinterpret_cast<BYTE *>(bytes.data()), &size);
        ::RegCloseKey(key);
        if (status != ERROR_SUCCESS || type != REG_BINARY)
            return std::nullopt;
        // `size` now holds the stored length, so a 20-byte value comes back as 20 bytes and
        // fromBytes can reject it.
        bytes.resize(static_cast<qsizetype>(size));
        return bytes;
    }

    bool write(const QByteArray &bytes) override
    {
        HKEY key = nullptr;
        // Opens the key if it exists and creates it otherwise, so a first save needs no
        // preparation.
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kWindowKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return false;
        const LSTATUS status = ::RegSetValueExW(key, kPlacementValue, 0, REG_BINARY,
                                                reinterpret_cast<const BYTE *>(bytes.constData()),
                                                static_cast<DWORD>(bytes.size()));
        ::RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }
};

} // namespace

std::unique_ptr<PlacementStore> PlacementStore::forCurrentUser()
{
    return std::make_unique<RegistryPlacementStore>();
}

} // namespace host

#endif
