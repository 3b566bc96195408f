#include "json_arena.h"

#include <functional>

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);

constexpr std::size_t RoundUp(std::size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace

struct JsonArena::Block {
    Block* older;
    std::size_t size;  // of the memory after the header

    static constexpr std::size_t kHeader = RoundUp(sizeof(Block*) + sizeof(std::size_t));
    std::byte* begin() { return reinterpret_cast<std::byte*>(this) + kHeader; }
    std::byte* end() { return begin() + size; }
};

JsonArena::~JsonArena() {
    while (blocks_ != nullptr) {
        Block* const older = blocks_->older;
        ::operator delete(blocks_);
        blocks_ = older;
    }
}

void* JsonArena::Allocate(std::size_t bytes) {
    const std::size_t rounded = RoundUp(bytes != 0 ? bytes : 1);
    if (rounded < bytes || static_cast<std::size_t>(end_ - next_) < rounded) {
        Grow(rounded < bytes ? bytes : rounded);
    }
    std::byte* const memory = next_;
    next_ += rounded;
    return memory;
}

void JsonArena::Grow(std::size_t bytes) {
    const std::size_t size = RoundUp(bytes > nextBlockSize_ ? bytes : nextBlockSize_);
    if (size < bytes || size > static_cast<std::size_t>(-1) - Block::kHeader) {
        throw std::bad_alloc();
    }
    auto* const block = static_cast<Block*>(::operator new(Block::kHeader + size));
    block->older = blocks_;
    block->size = size;
    blocks_ = block;
    next_ = block->begin();
    end_ = block->end();
    nextBlockSize_ = size * 2;
}

bool JsonArena::Owns(const void* memory) const noexcept {
    const std::less<const void*> before;
    for (Block* block = blocks_; block != nullptr; block = block->older) {
        if (!before(memory, block->begin()) && before(memory, block->end())) {
            return true;
        }
    }
    return false;
}

void JsonArena::Rewind() noexcept {
    if (blocks_ == nullptr) {
        return;
    }
    if (blocks_->older == nullptr) {
        next_ = blocks_->begin();
        return;
    }
    std::size_t total = 0;
    while (blocks_ != nullptr) {
        Block* const older = blocks_->older;
        total += blocks_->size;
        ::operator delete(blocks_);
        blocks_ = older;
    }
    next_ = end_ = nullptr;
    nextBlockSize_ = total;
}
