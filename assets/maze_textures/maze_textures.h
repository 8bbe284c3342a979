// "3DENG.DAT": the maze walk's five wall textures.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {
class Registry;
}

namespace maze_textures {

inline constexpr int kTextures = 5;
inline constexpr int kSize = 64;
inline constexpr int kTextureBytes = kSize * kSize;

// Five 64 x 64 textures, 20,480 bytes, each stored column by column (texel
// (u, v) of texture t at t * 4096 + u * 64 + v), in texel values 0 to 15 of
// the maze's shade blocks: 1 to 7 an orange-brown ramp (1 brightest), 8 to 15
// a green ramp (8 brightest), 0 black. In order: red brick, mossy green
// stone, a wooden door, green riveted metal panels, an orange and green
// mosaic of tiles.
std::vector<std::uint8_t> make_wall_textures();

// Registers "3DENG.DAT".
void add_outputs(assets::Registry& registry);

}  // namespace maze_textures
