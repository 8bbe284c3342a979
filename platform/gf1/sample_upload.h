// A card that takes a run of the driver's byte-wise sample upload in one
// call. Each byte of that upload is five port writes: register select := 43h,
// 16-bit data := address bits 15-0, register select := 44h, 8-bit data :=
// address bits 23-16, sample-memory port := the byte plus an offset (the
// driver's 80h, which turns unsigned samples into the card's signed ones).
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc::gf1 {

class SampleUploadPort {
 public:
  static constexpr int kPortWritesPerByte = 5;

  virtual ~SampleUploadPort() = default;
  // Does what the five writes per byte would do for `count` bytes at
  // consecutive addresses from `address`, each written as bytes[i] + add
  // (modulo 256), through the ports from `base` on,
  // leaving every register as the last byte's writes leave it, and spends no
  // time: the caller advances the clock by the writes' cost and cuts runs
  // where a device event falls between two writes. Answers false, having
  // done nothing, when `base` is not its own or the run cannot be taken at
  // once (the card must see each write as it comes); the caller then uses
  // the ports.
  virtual bool upload_run(std::uint16_t base, std::uint32_t address, const std::uint8_t* bytes,
                          std::size_t count, std::uint8_t add) = 0;
};

}  // namespace pc::gf1
