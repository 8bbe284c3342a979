/*
 * Integer steps from module values to card values: a note byte becomes a period, which in turn
 * becomes a frequency control. Tempo, period, frequency and volume index are held to their range;
 * the address pair splits one sum across two registers.
 */
#include "player/conversions.h"

#include <algorithm>

#include "player/tables.h"

namespace player {

std::uint32_t tick_step_for_tempo(std::uint8_t tempo) {
  // The product fits 32 bits even at tempo 255. Tempo 125 gives 32768, a tick on every second
  // interrupt.
  std::uint32_t step = std::uint32_t{tempo} * 131072u / 500u;
  return std::min(step, kMaxTickStep);
}

std::uint16_t note_to_period(std::uint8_t note, std::int16_t c4_speed) {
  unsigned semitone = note & 0x0F;
  unsigned octave = note >> 4;
  // Semitones 12-15 never reach here (the row reader skips such events); the
  // index is kept inside the table all the same.
  std::uint16_t p = static_cast<std::uint16_t>((period_table[semitone % 12] * 16u) >> octave);
  std::int64_t dividend = std::int64_t{p} * 8363;
  if (c4_speed == 0) return dividend == 0 ? 0 : 0x7FFF;
  std::int64_t quotient = dividend / c4_speed;  // truncates toward 0
  if (quotient > 0x7FFF) return 0x7FFF;
  if (quotient < -0x8000) return 0x8000;
  return static_cast<std::uint16_t>(quotient);
}

std::uint16_t period_to_frequency(std::uint16_t period) {
  if (period == 0) return 0;
  // Period 1712 gives rate 8362 and control 194.
  std::uint32_t rate = 14317056u / period;
  std::uint32_t control = rate * 100u / 4300u;
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(control, 0xFFFF));
}

std::uint16_t compute_volume_word(std::uint8_t volume, std::int16_t master) {
  std::int32_t m = std::max<std::int32_t>(master, 0);
  // Adding 63 rounds up, so volume 1 with master 1 gets index 1, not 0.
  std::int32_t index = (std::int32_t{volume} * m + 63) >> 6;
  return volume_table[static_cast<std::size_t>(std::min<std::int32_t>(index, 64))];
}

std::uint16_t address_high(std::uint32_t base, std::uint16_t offset) {
  return static_cast<std::uint16_t>((base + offset) >> 7);
}

std::uint16_t address_low(std::uint32_t base, std::uint16_t offset) {
  // A carry out of 16 bits can be dropped, as only bits 6-0 are used.
  std::uint16_t low = static_cast<std::uint16_t>(static_cast<std::uint16_t>(base) + offset);
  return static_cast<std::uint16_t>((low & 0x7F) << 9);
}

}  // namespace player
