#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/outputs/sink.h"
#include "platform/dos/unique_fd.h"

namespace host {

// A file written from its start through a buffer of its own, so that after
// a failed write (a full disk) it is known to the byte what the file holds.
// One rule keeps a file whole: it is cut back, at once, to the end of the
// last record that reached it whole (see Sink::write), which gives the room
// of the rest back to the disk for the other outputs; nothing more is ever
// written to it, even if room comes back.
class FileSink : public Sink {
 public:
  // `fd` is open for writing at offset 0 (a regular file, or a device that
  // seeks, such as /dev/null or /dev/full); `path` names it in messages.
  FileSink(pc::UniqueFd fd, std::filesystem::path path);
  ~FileSink() override;

  bool seekable() const override { return true; }
  void write(const void* data, std::size_t size, std::size_t record = 0) override;
  using Sink::write;
  void write_at(std::uint64_t offset, const void* data, std::size_t size) override;
  void flush() override;
  std::uint64_t size() const override { return on_file_ + buffer_.size(); }
  void end() override;
  void fail(const std::string& why) override;
  std::string failure() const override { return failure_; }

 private:
  // A write waiting in the buffer: where it starts in the file, its records.
  struct Pending {
    std::uint64_t start;
    std::uint64_t size;
    std::uint64_t record;
  };
  // Writes `pending` (whose bytes are `data`) at the file's end; on failure
  // cuts the file back to its last whole record and keeps the failure.
  void write_out(const std::uint8_t* data, const std::vector<Pending>& pending);
  void drain();
  void failed(int err);

  pc::UniqueFd fd_;
  std::filesystem::path path_;
  std::vector<std::uint8_t> buffer_;  // bytes not yet written
  std::vector<Pending> pending_;      // the writes in the buffer
  std::uint64_t on_file_ = 0;         // bytes written to the file
  std::string failure_;
};

}  // namespace host
