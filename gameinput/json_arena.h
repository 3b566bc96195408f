// Memory for the JSON values of one poll. A poll builds a few hundred small
// values and drops them all at once, so they are handed out by moving a
// pointer through blocks that are kept from poll to poll: in steady state a
// poll asks the heap for nothing. Blocks come from operator new, so running
// out of memory still throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

class JsonArena {
public:
    JsonArena() = default;
    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;
    ~JsonArena();

    // Aligned for any type; never null.
    void* Allocate(std::size_t bytes);
    bool Owns(const void* memory) const noexcept;

    // The arena JSON values draw from while a Scope lasts; null outside any.
    static JsonArena* Current() noexcept { return current; }

    // Binds the arena for as long as it lasts; when the outermost scope of
    // the arena ends, everything handed out is taken back at once. Every
    // JSON value made in a scope must end in it.
    class Scope {
    public:
        explicit Scope(JsonArena& arena) noexcept : arena_(arena), outer_(current) {
            current = &arena;
            ++arena.scopes_;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            current = outer_;
            if (--arena_.scopes_ == 0) {
                arena_.Rewind();
            }
        }

        // A value in the arena that is never destroyed: the end of the scope
        // takes its memory back with the rest. Only for values whose memory
        // all comes from this arena, as every JSON value made in the scope's
        // time does; destroying a large tree would cost more than building it.
        template <typename T, typename... Args>
        T& Keep(Args&&... args) {
            return *::new (arena_.Allocate(sizeof(T))) T(std::forward<Args>(args)...);
        }

    private:
        JsonArena& arena_;
        JsonArena* const outer_;
    };

private:
    struct Block;

    // Frees every block if there were several, to get one of their total
    // size next time: a poll needs one block once the arena has grown.
    void Rewind() noexcept;
    void Grow(std::size_t bytes);

    Block* blocks_ = nullptr;  // newest first
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    std::size_t nextBlockSize_ = 16 * 1024;
    int scopes_ = 0;

    static inline JsonArena* current = nullptr;  // the module has no threads of its own
};

// The allocator of the module's JSON values and strings: from the current
// arena inside a Scope, from the heap outside one. It holds no state, as the
// JSON library makes its allocators where it needs them.
template <typename T>
class JsonAllocator {
public:
    using value_type = T;

    JsonAllocator() noexcept = default;
    template <typename U>
    JsonAllocator(const JsonAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "the arena aligns for fundamental types only");
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        JsonArena* const arena = JsonArena::Current();
        void* const memory = arena != nullptr ? arena->Allocate(count * sizeof(T)) : ::operator new(count * sizeof(T));
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t) noexcept {
        const JsonArena* const arena = JsonArena::Current();
        if (arena == nullptr || !arena->Owns(memory)) {
            ::operator delete(memory);
        }
        // Arena memory comes back when its scope ends.
    }

    template <typename U>
    bool operator==(const JsonAllocator<U>&) const noexcept {
        return true;
    }
};
