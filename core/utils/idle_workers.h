#pragma once

namespace core {

// How long a thread of the global pool waits for more work before it ends. Qt's 30 s keeps every
// thread of a burst (the tank drawing is painted in bands over all cores) with its stack and its
// allocator's arena long after the burst; the work comes in bursts a press or a page apart, and
// starting a thread again costs far less than a frame.
inline constexpr int kIdleWorkerExpiryMs = 2000;

// Lets the global pool's idle threads end after kIdleWorkerExpiryMs. Called once at start.
void shrinkIdleWorkersPromptly();

} // namespace core
