#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/gf1/sample_memory.h"
#include "platform/gf1/voice.h"

namespace pc::gf1 {

// The synthesiser's voice engine without ports or clock: given the voices and
// the sample memory it produces output frames. Each frame every running voice
// contributes the linear interpolation between the byte at its integer
// position and the next byte, weighted by the 9-bit fraction, times its gain
// per side; then the position steps by frequency >> 1 and the boundary test
// runs (forward: position >= end; decreasing: position <= start):
//   loop           continues at start + overshoot (end - overshoot going down),
//   loop + bidir.  turns round, reflecting the overshoot,
//   no loop        sets the stopped bit and holds at the boundary,
// with the IRQ-pending bit set when the voice asks for an interrupt at its end.
// Stopped voices are silent and do not move. The sum is saturated to 16 bits;
// a full-scale sample at unity gain reaches full scale.
class VoiceMixer {
 public:
  static constexpr std::size_t kBlockFrames = 512;
  // Accumulated values are in units of 2^-25 of an output step (8-bit sample in
  // 1/512 steps times a 2^-24 gain, with one sample step = 256 output steps).
  static constexpr int kAccumulatorShift = kFractionBits + kGainBits - 8;

  // Runs `frames` frames of voices [0, count). With `audible` false the voices
  // still advance but `out` receives silence. `out` holds 2 x frames values
  // (left, right).
  void mix(const SampleMemory& memory, Voice* voices, int count, std::int16_t* out, std::size_t frames,
           bool audible);

  // The 8-bit voices' inner loop takes eight frames at a time with AVX2 where
  // the processor has it (the default), with the same result to the bit.
  // use_avx2(false) keeps to the plain loop, for comparing the two; it
  // returns whether the AVX2 loop is now in use.
  static bool avx2_supported();
  static bool use_avx2(bool on);

  // Advances one voice by `frames` frames; when `acc` is given, adds its
  // contribution to acc[2j] (left) and acc[2j + 1] (right) for frame j.
  static void run_voice(Voice& voice, const SampleMemory& memory, std::int64_t* acc, std::size_t frames);

 private:
  alignas(16) std::array<std::int64_t, 2 * kBlockFrames> acc_{};  // zero between calls
};

}  // namespace pc::gf1
