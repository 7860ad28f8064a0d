#pragma once

namespace core {

// How an attempt at an in-place update of the application ended.
enum class AndroidInAppUpdateResult {
    completed,
    unavailable,
    declined,
    failed,
};

} // namespace core
