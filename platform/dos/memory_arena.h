#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

// One block of the conventional-memory arena. `segment` is the first paragraph
// the owner may use; the paragraph before it is the block's header (the memory
// control block DOS keeps in front of every block).
struct MemoryBlock {
  std::uint16_t segment = 0;
  std::uint16_t paragraphs = 0;
  std::uint16_t owner = 0;  // 0: free

  bool free() const { return owner == 0; }
  friend bool operator==(const MemoryBlock&, const MemoryBlock&) = default;
};

// DOS's memory arena: a chain of blocks, each one header paragraph followed by
// its paragraphs, covering [first_header, end) without gaps. Allocation is
// first fit from the bottom, as DOS does by default; neighbouring free blocks
// are merged at once, so a free block is never followed by another free one.
class MemoryArena {
 public:
  enum class Status { ok, bad_block, too_large };

  // One free block over the whole range.
  void reset(std::uint16_t first_header, std::uint16_t end);

  // First fit; the block found is split if it is larger. nullopt when no
  // free block holds `paragraphs` (largest_free() tells what would fit).
  std::optional<std::uint16_t> allocate(std::uint16_t paragraphs, std::uint16_t owner);
  std::uint16_t largest_free() const;
  // bad_block unless `segment` starts an allocated block.
  Status release(std::uint16_t segment);
  // Shrinks in place, or grows into the free block that follows. On
  // too_large the block is unchanged and `*largest` is the most it could hold.
  Status resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t* largest);
  void release_owned_by(std::uint16_t owner);

  // Every block, free ones included, in address order.
  const std::vector<MemoryBlock>& chain() const { return blocks_; }
  std::vector<MemoryBlock> allocated() const;
  const MemoryBlock* find(std::uint16_t segment) const;
  std::uint16_t end() const { return end_; }

 private:
  std::size_t index_of(std::uint16_t segment) const;  // blocks_.size() if none
  // Gives the block at i exactly `paragraphs`, the rest (if any) becoming a
  // free block behind it. Needs blocks_[i].paragraphs >= paragraphs.
  void split(std::size_t i, std::uint16_t paragraphs);
  void merge_free_after(std::size_t i);

  std::vector<MemoryBlock> blocks_;
  std::uint16_t end_ = 0;
};

}  // namespace pc
