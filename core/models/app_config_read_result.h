#pragma once

#include "core/models/app_config.h"

#include <optional>

namespace core {

// What reading the tenant's app configuration found. Only `missing` is a confirmed absence that
// may be seeded; `unavailable` (no tenant, a refused or failed read) says nothing about the
// document.
struct AppConfigReadResult {
    enum class Status { found, missing, unavailable };

    Status status = Status::unavailable;
    std::optional<AppConfig> config; // set when found
};

} // namespace core
