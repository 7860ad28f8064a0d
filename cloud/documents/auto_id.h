#pragma once

#include "cloud/cloud_export.h"

#include <QString>

namespace cloud {

// Ids for new documents: 20 letters and digits from the system's cryptographic random source,
// so they cannot be guessed and practically never collide.
class KORVALINE_CLOUD_EXPORT AutoId {
public:
    static QString generate();
};

} // namespace cloud
