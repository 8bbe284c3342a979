#include "host/outputs/wav_writer.h"

#include <bit>
#include <cstring>
#include <exception>

#include "host/host_error.h"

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

WavWriter::WavWriter(const std::filesystem::path& path, std::uint32_t rate_hz, int channels)
    : file_(path), rate_(rate_hz), channels_(channels) {
  std::uint8_t h[kHeaderBytes] = {};
  // Into a pipe the sizes can never be patched: they say "as long as the
  // stream goes", at their maximum, as streaming writers do.
  const std::uint32_t data_size = file_.seekable() ? 0 : 0xFFFFFFFFu;
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, file_.seekable() ? 36 : 0xFFFFFFFFu);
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
  file_.write(h, sizeof h);
  file_.keep_whole_records(kHeaderBytes, 2 * static_cast<std::uint64_t>(channels));
}

void WavWriter::write(const std::int16_t* samples, std::size_t frames) {
  std::size_t count = frames * static_cast<std::size_t>(channels_);
  if (file_.seekable() && (frames_ + frames) * 2 * channels_ > kMaxDataBytes)
    throw HostError("cannot write '" + file_.path().string() + "': a WAV file holds at most 4 GB");
  // The samples are little-endian in the file: as they are on such a host,
  // turned around on any other.
  if constexpr (std::endian::native == std::endian::little) {
    file_.write(samples, count * sizeof(std::int16_t));
  } else {
    bytes_.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) put16(bytes_.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
    file_.write(bytes_.data(), bytes_.size());
  }
  frames_ += frames;
  if (frames_ - frames_at_patch_ >= rate_) patch_sizes();
}

void WavWriter::patch_sizes() {
  frames_at_patch_ = frames_;
  if (!file_.seekable()) {
    file_.flush();  // the reader gets the sound as it comes
    return;
  }
  // The sizes say what the file holds once everything is out: after a
  // failed write (a full disk), the whole sample frames that reached it.
  // A failure is reported once the header says so.
  std::exception_ptr failure;
  try {
    file_.flush();
  } catch (const HostError&) {
    failure = std::current_exception();
  }
  if (file_.size() >= kHeaderBytes) {  // else not even the header reached the file
    const std::uint64_t frame_bytes = 2 * static_cast<std::uint64_t>(channels_);
    const auto data_bytes = static_cast<std::uint32_t>((file_.size() - kHeaderBytes) / frame_bytes * frame_bytes);
    std::uint8_t riff[4], data[4];
    put32(riff, 36 + data_bytes);
    put32(data, data_bytes);
    file_.write_at(4, riff, 4);
    file_.write_at(40, data, 4);
  }
  if (failure) std::rethrow_exception(failure);
}

void WavWriter::end() {
  if (ended_) return;
  ended_ = true;
  patch_sizes();
  file_.end();
}

void WavWriter::close() {
  end();
  file_.close();
}

}  // namespace host
