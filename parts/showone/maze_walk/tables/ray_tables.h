#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The ray caster's stored trigonometry in angle_1536 steps (theta = 2 pi / 1536),
// 16.16 fixed point, each entry rounded to the nearest integer and 0 where the
// value is infinite.
namespace maze_walk {

inline constexpr std::size_t kRayAngles = 1536;
inline constexpr std::size_t kInverseSineEntries = 1536 + 384;
inline constexpr std::size_t kScreenColumns = 256;

// 65536 tan(i theta); 0 at 384 and 1152.
extern const std::array<std::int32_t, kRayAngles> tan_table;
// 65536 cot(i theta); 0 at 0 and 768.
extern const std::array<std::int32_t, kRayAngles> cot_table;
// The y advance per vertical grid line: 64 65536 sin(i theta) / cos((i - 1) theta); 0 at 385 and 1153.
extern const std::array<std::int32_t, kRayAngles> y_step_table;
// The x advance per horizontal grid line: 64 65536 cos((i - 1) theta) / sin(i theta); 0 at 0 and 768.
extern const std::array<std::int32_t, kRayAngles> x_step_table;
// 65536 / sin(i theta); read at a + 384 it gives 1 / cos a. 0 at 0, 768 and 1536.
extern const std::array<std::int32_t, kInverseSineEntries> inverse_sine_table;
// 65536 cos((i - 128) theta): the fish-eye correction of screen column i.
extern const std::array<std::int32_t, kScreenColumns> column_cosine_table;

}  // namespace maze_walk
