#include "plugins/api/connectivity_channel.h"
#include "plugins/api/file_picker_channel.h"
#include "plugins/api/secure_storage_channel.h"
#include "plugins/api/share_channel.h"
#include "plugins/api/url_launcher_channel.h"

// Out-of-line destructors: each interface's vtable and type information live in this library
// only, so the module and the host agree on them.
namespace plugins {
ConnectivityChannel::~ConnectivityChannel() = default;
FilePickerChannel::~FilePickerChannel() = default;
SecureStorageChannel::~SecureStorageChannel() = default;
ShareChannel::~ShareChannel() = default;
UrlLauncherChannel::~UrlLauncherChannel() = default;
} // namespace plugins
