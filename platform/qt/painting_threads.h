#pragma once

namespace quillet::backend {

/// Makes the threads that Qt's painting and image conversions hand their pieces of work to, with
/// small stacks, and keeps them for the program's life, so that painting never needs a new
/// thread later, when the memory may have run out; every thread shares the main thread's heap.
/// Throws std::runtime_error when a thread cannot be made; the pool is then left without a
/// thread that never started.
void startPaintingThreads();

} // namespace quillet::backend
