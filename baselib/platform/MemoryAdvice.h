#pragma once

// Advice to the kernel about the memory of large buffers.

#include <cstddef>

namespace platform
{
// The bytes of a transparent huge page on this platform's processors.
inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

// Asks for transparent huge pages over the whole 2 MiB pages inside [data, data + bytes), before the buffer is
// first written: a buffer of megabytes then takes one page fault, and one zeroing by the kernel, per 2 MiB
// instead of one per 4 KiB page. Advice only: the memory and its content are the same whether the kernel
// follows it or not.
void AdviseHugePages(const void* data, std::size_t bytes);
} // namespace platform
