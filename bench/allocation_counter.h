// Heap allocations made in this process, counted by the program's own
// operator new. The program exports it, so the module and the GameInput
// stand-in, loaded as shared libraries, allocate through it too.
#pragma once

#include <cstdint>

std::uint64_t HeapAllocations();
