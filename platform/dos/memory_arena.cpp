/*
 * Keeps the chain of blocks as a vector in address order, in which the header paragraphs are
 * implied rather than stored. Allocating and resizing go through split, which cuts off a free
 * tail, while freeing goes through merge_free_after, which joins free neighbours. Each split
 * spends one paragraph on a header and each merge wins one back, so the chain keeps covering the
 * same range.
 */
#include "platform/dos/memory_arena.h"

#include <algorithm>

namespace pc {

void MemoryArena::reset(std::uint16_t first_header, std::uint16_t end) {
  end_ = end;
  blocks_.clear();
  blocks_.push_back(MemoryBlock{static_cast<std::uint16_t>(first_header + 1),
                                static_cast<std::uint16_t>(end - first_header - 1), 0});
}

std::size_t MemoryArena::index_of(std::uint16_t segment) const {
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].segment == segment) return i;
  return blocks_.size();
}

// The pointer goes into blocks_, so a later call that inserts or erases blocks can invalidate it.
const MemoryBlock* MemoryArena::find(std::uint16_t segment) const {
  std::size_t i = index_of(segment);
  return i < blocks_.size() ? &blocks_[i] : nullptr;
}

void MemoryArena::split(std::size_t i, std::uint16_t paragraphs) {
  MemoryBlock& b = blocks_[i];
  std::uint16_t rest = static_cast<std::uint16_t>(b.paragraphs - paragraphs);
  if (rest == 0) return;
  // The rest needs one paragraph for its own header; a rest of exactly one
  // paragraph becomes an empty free block, as on DOS.
  MemoryBlock tail{static_cast<std::uint16_t>(b.segment + paragraphs + 1), static_cast<std::uint16_t>(rest - 1), 0};
  // Must come before the insert, which may reallocate the vector and leave b dangling. Cutting 100
  // paragraphs to 40 leaves a tail of 59 that starts 41 after b.segment.
  b.paragraphs = paragraphs;
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
  // When a block shrinks in front of a free one, the new tail and that block become neighbours and
  // must be joined.
  merge_free_after(i + 1);
}

void MemoryArena::merge_free_after(std::size_t i) {
  if (!blocks_[i].free()) return;
  while (i + 1 < blocks_.size() && blocks_[i + 1].free()) {
    blocks_[i].paragraphs = static_cast<std::uint16_t>(blocks_[i].paragraphs + 1 + blocks_[i + 1].paragraphs);
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

std::optional<std::uint16_t> MemoryArena::allocate(std::uint16_t paragraphs, std::uint16_t owner) {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (!blocks_[i].free() || blocks_[i].paragraphs < paragraphs) continue;
    // The owner must not be 0, or the block would still count as free.
    blocks_[i].owner = owner;
    split(i, paragraphs);
    return blocks_[i].segment;
  }
  return std::nullopt;
}

std::uint16_t MemoryArena::largest_free() const {
  std::uint16_t largest = 0;
  for (const MemoryBlock& b : blocks_)
    if (b.free()) largest = std::max(largest, b.paragraphs);
  return largest;
}

MemoryArena::Status MemoryArena::release(std::uint16_t segment) {
  std::size_t i = index_of(segment);
  if (i == blocks_.size() || blocks_[i].free()) return Status::bad_block;
  blocks_[i].owner = 0;
  merge_free_after(i);
  // If the block before is free, it takes in this one, already joined with what follows.
  if (i > 0) merge_free_after(i - 1);
  return Status::ok;
}

MemoryArena::Status MemoryArena::resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t* largest) {
  std::size_t i = index_of(segment);
  if (i == blocks_.size() || blocks_[i].free()) return Status::bad_block;
  MemoryBlock& b = blocks_[i];
  if (paragraphs > b.paragraphs) {
    std::uint32_t room = b.paragraphs;
    // The neighbour's header is gained too: 10 paragraphs before a free block of 5 give room for
    // 16.
    if (i + 1 < blocks_.size() && blocks_[i + 1].free()) room += 1u + blocks_[i + 1].paragraphs;
    if (paragraphs > room) {
      if (largest) *largest = static_cast<std::uint16_t>(room);
      return Status::too_large;
    }
    if (room > b.paragraphs) {  // take in the free neighbour, then give back what is not needed
      b.paragraphs = static_cast<std::uint16_t>(room);
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  }
  split(i, paragraphs);
  return Status::ok;
}

void MemoryArena::release_owned_by(std::uint16_t owner) {
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].owner == owner) blocks_[i].owner = 0;
  // Merging waits until all the owner's blocks are marked, so that runs of them join completely;
  // the size is read again each time because merging shortens the vector.
  for (std::size_t i = 0; i < blocks_.size(); ++i) merge_free_after(i);
}

std::vector<MemoryBlock> MemoryArena::allocated() const {
  std::vector<MemoryBlock> out;
  std::copy_if(blocks_.begin(), blocks_.end(), std::back_inserter(out), [](const MemoryBlock& b) { return !b.free(); });
  return out;
}

}  // namespace pc
