// Every form of operator new and delete, replaced: the news count, all of
// them go to malloc and free. No threads run here, so a plain counter serves.
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

// Grows with each request and is left alone by the deletes, so the cost of a stretch of code is
// the difference of two readings. Its constant initialiser makes it usable before any dynamic
// initialiser in the program can allocate.
std::uint64_t allocations = 0;

void* Allocate(std::size_t bytes) {
    ++allocations;
    // malloc may answer a request for zero bytes with null, which the check below would take for
    // exhausted memory, so such a request asks for one byte.
    void* memory = std::malloc(bytes != 0 ? bytes : 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
    ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc is given a whole multiple of the alignment: 20 bytes at 16 become (20 + 15) /
    // 16 * 16 = 32. Zero bytes round to zero, and the call below then asks for one full alignment
    // unit.
    const std::size_t rounded = (bytes + align - 1) / align * align;
    void* memory = std::aligned_alloc(align, rounded != 0 ? rounded : align);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

std::uint64_t HeapAllocations() { return allocations; }

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so the failure becomes the
    // null these forms promise. The attempt has been counted by then.
    try {
        return Allocate(bytes);
    } catch (...) {
        return nullptr;
    }
}
// Forwards to the single-object form rather than counting here, so one request adds one.
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void* operator new(std::size_t bytes, std::align_val_t alignment) { return AllocateAligned(bytes, alignment); }
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return AllocateAligned(bytes, alignment); }
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(bytes, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return operator new(bytes, alignment, tag);
}

// free takes memory from malloc and aligned_alloc alike, so each form of delete can do the same
// and ignore the size, alignment or tag it gets.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
