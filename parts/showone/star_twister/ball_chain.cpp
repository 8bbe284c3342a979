/*
 * Moves a chain of sprites by keeping two positions on the same path, one for erasing and one for
 * drawing. Both go through take_ball_places and advance alike, so the erase position retraces the
 * drawn places two calls later (path 0 against 4 at 2 a call). Within a frame the erase has to
 * come first, or its boxes could cut into new balls. The sprite is split by plane once, then
 * replayed for each ball.
 */
#include "parts/showone/star_twister/ball_chain.h"

#include <array>
#include <vector>

#include "frame/vga/ports.h"
#include "parts/showone/star_twister/tables/ball_sprite.h"
#include "parts/showone/star_twister/tables/motion_tables.h"

namespace star_twister {

namespace {

constexpr std::uint16_t kRowBytes = 80;
constexpr int kBallPathStep = 25;
constexpr int kBallHeightStep = 24;
constexpr int kEraseRows = 28;
constexpr int kEraseDwords = 3;

// Subtracts once at most, so position must be below twice length; callers add small steps to a
// position already wrapped.
std::uint16_t wrapped(std::uint16_t position, std::size_t length) {
  return position >= length ? static_cast<std::uint16_t>(position - length) : position;
}

}  // namespace

BallPlaces take_ball_places(std::uint16_t& path, std::uint16_t& height) {
  path = wrapped(path, kBallPathRecords);
  height = wrapped(height, kBallHeightEntries);
  std::uint16_t p = path;
  std::uint16_t h = height;
  // The stored pair advances only after p and h are copied, and may rest past the end until the
  // next call wraps it.
  path = static_cast<std::uint16_t>(path + 2);
  height = static_cast<std::uint16_t>(height + 1);
  BallPlaces places{};
  for (BallPlace& place : places) {
    p = wrapped(p, kBallPathRecords);
    h = wrapped(h, kBallHeightEntries);
    place = {p, h};
    p = static_cast<std::uint16_t>(p + kBallPathStep);
    h = static_cast<std::uint16_t>(h + kBallHeightStep);
  }
  return places;
}

void erase_balls(pc::Machine& m, std::uint16_t segment, BallChainState& s) {
  const BallPlaces places = take_ball_places(s.erase_path, s.erase_height);
  frame::vga::port::set_map_mask(m, 0x0F);
  for (const BallPlace& place : places) {
    // Block 0's offset alone places the box, since the map mask lets one fill clear all four
    // planes.
    auto row = static_cast<std::uint16_t>(ball_path_records[place.path][0].byte_offset + ball_heights[place.height]);
    for (int r = 0; r < kEraseRows; ++r) {
      m.fill32(segment, row, 0, kEraseDwords);
      row = static_cast<std::uint16_t>(row + kRowBytes);
    }
  }
}

namespace {

// The stores of plane block j of the sprite, row by row and left to right:
// each byte's offset from the block's first byte and its colour.
struct BlockStores {
  std::vector<pc::ByteStore> stores;
};

const std::array<BlockStores, 4>& sprite_blocks() {
  static const std::array<BlockStores, 4> blocks = [] {
    std::array<BlockStores, 4> b;
    for (int j = 0; j < 4; ++j) {
      for (int r = 0; r < kBallHeight; ++r) {
        const BallSpriteRow& row = ball_sprite[static_cast<std::size_t>(r)];
        // The remainder of a negative number is negative, hence the second modulo: first = 6, j =
        // 1 gives -1, then 3, so the block starts at column 9.
        const int from = row.first + ((j - row.first) % 4 + 4) % 4;  // first column of this block in the run
        for (int c = from; c <= row.last(); c += 4)
          b[static_cast<std::size_t>(j)].stores.push_back(
              {static_cast<std::uint16_t>((c - j) / 4 + kRowBytes * r),
               static_cast<std::uint8_t>(kBallFirstColour + row.shades[static_cast<std::size_t>(c - row.first)])});
      }
    }
    return b;
  }();
  return blocks;
}

}  // namespace

void draw_balls(pc::Machine& m, std::uint16_t segment, BallChainState& s) {
  const BallPlaces places = take_ball_places(s.draw_path, s.draw_height);
  const std::array<BlockStores, 4>& blocks = sprite_blocks();
  for (const BallPlace& place : places) {
    const std::uint16_t top = ball_heights[place.height];
    for (int j = 0; j < 4; ++j) {
      // Each block brings its own mask and byte offset, so the stores prepared once serve any
      // horizontal alignment. The mask must be set before the block is written.
      const BallPlaneBlock& block = ball_path_records[place.path][static_cast<std::size_t>(j)];
      m.out16(frame::vga::port::kSequencer, block.map_mask_word);
      const std::vector<pc::ByteStore>& sprite = blocks[static_cast<std::size_t>(j)].stores;
      m.write8_list(segment, sprite.data(), static_cast<std::uint32_t>(sprite.size()),
                    static_cast<std::uint16_t>(block.byte_offset + top));
    }
  }
}

}  // namespace star_twister
