#include "host/outputs/wav_writer.h"

#include <bit>
#include <cstring>

#include "host/host_error.h"
#include "host/outputs/open_output.h"

namespace host {
namespace {

constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;  // the RIFF size field is 32 bits
constexpr std::uint64_t kHeaderBytes = 44;

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

WavWriter::WavWriter(Sink& sink, std::uint32_t rate_hz, int channels)
    : sink_(sink), rate_(rate_hz), channels_(channels) {
  std::uint8_t h[kHeaderBytes] = {};
  // Into a pipe the sizes can never be patched: they say "as long as the
  // stream goes", at their maximum, as streaming writers do.
  const std::uint32_t data_size = sink_.seekable() ? 0 : 0xFFFFFFFFu;
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, sink_.seekable() ? 36 : 0xFFFFFFFFu);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, static_cast<std::uint16_t>(channels));
  put32(h + 24, rate_hz);
  put32(h + 28, rate_hz * 2 * static_cast<std::uint32_t>(channels));
  put16(h + 32, static_cast<std::uint16_t>(2 * channels));
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data_size);
  sink_.write(h, sizeof h);
}

void WavWriter::write(const std::int16_t* samples, std::size_t frames) {
  const std::size_t frame_bytes = 2 * static_cast<std::size_t>(channels_);
  if (sink_.seekable() && (frames_ + frames) * frame_bytes > kMaxDataBytes) {
    sink_.fail("a WAV file holds at most 4 GB");
    return;
  }
  // The host is little-endian, as the file's samples are.
  static_assert(std::endian::native == std::endian::little);
  sink_.write(samples, frames * frame_bytes, frame_bytes);
  frames_ += frames;
  if (frames_ - frames_at_patch_ >= rate_) patch_sizes();
}

void WavWriter::patch_sizes() {
  frames_at_patch_ = frames_;
  sink_.flush();  // a pipe's reader gets the sound as it comes; a file holds what it will say
  if (!sink_.seekable() || sink_.size() < kHeaderBytes) return;  // no header to patch
  // The sizes say what the file holds: after a failed write (a full disk)
  // the whole sample frames that reached it.
  const auto data_bytes = static_cast<std::uint32_t>(sink_.size() - kHeaderBytes);
  std::uint8_t riff[4], data[4];
  put32(riff, 36 + data_bytes);
  put32(data, data_bytes);
  sink_.write_at(4, riff, 4);
  sink_.write_at(40, data, 4);
}

WavFile::WavFile(const std::filesystem::path& path, std::uint32_t rate_hz, int channels) {
  std::string error;
  sink_ = open_sink(path, error);
  if (!sink_) throw HostError(error);
  wav_ = std::make_unique<WavWriter>(*sink_, rate_hz, channels);
}

void WavFile::close() {
  wav_->finish();
  sink_->end();
  if (std::string why = sink_->failure(); !why.empty()) throw HostError(why);
}

}  // namespace host
