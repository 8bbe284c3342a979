#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/outputs/pipe_feeder.h"

namespace host {

// A binary file written from the start, with every failure turned into a
// HostError that names the file and the reason. An output that cannot seek
// (a pipe) is written through a PipeFeeder: it is opened when its reader
// comes, writes never wait on the reader unless it falls far behind, and
// close() waits until it has taken it all.
// A file is written through a buffer of its own, so that after a failed
// write (a full disk) it is known to the byte what the file holds. Each
// write() reaches a file whole or not at all: after a failed write the file
// is cut back to the end of the last write that reached it whole (the room
// of the rest goes back to the disk, for the other outputs), and nothing
// more is written to it.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False for a pipe, a terminal or a socket: write_at cannot be used.
  bool seekable() const { return seekable_; }
  void write(const void* data, std::size_t size);
  void write(const std::string& text) { write(text.data(), text.size()); }
  // Overwrites bytes at `offset`, within what the file holds (a file only).
  void write_at(std::uint64_t offset, const void* data, std::size_t size);
  void flush();
  // No more bytes. A file is flushed and closed now (a failed final write is
  // reported); a pipe is closed by its feeder once its reader has taken
  // everything, so that several pipes end whatever order their readers
  // take them in.
  void end();
  // end(), then for a pipe waits until it is closed (see PipeFeeder::finish)
  // and reports a failed write or a pipe given up on. Safe to call twice.
  // After a failed write has been reported, a file closes without another.
  void close();
  const std::filesystem::path& path() const { return path_; }

  // Of a file: the bytes written so far, and after a failed write those of
  // the whole writes that the file keeps.
  std::uint64_t size() const { return failure_ ? on_file_ : on_file_ + buffer_.size(); }
  bool failed() const { return failure_ != 0; }
  // From byte `from` on, the file is made of records of `size` bytes each
  // (sample frames): after a failed write it keeps every whole record that
  // reached it, not only whole writes.
  void keep_whole_records(std::uint64_t from, std::uint64_t size) {
    records_from_ = from;
    record_size_ = size;
  }

 private:
  [[noreturn]] void fail(const char* what, int err);
  // Writes the buffer out; the errno of a failure or 0.
  int drain();
  // Writes bytes at the file's end; after a failure the file keeps its first
  // `keep` bytes, or more: the writes in the buffer up to the last that
  // reached the file whole. The errno of a failure or 0.
  int write_out(const std::uint8_t* data, std::size_t size, std::uint64_t keep);

  std::filesystem::path path_;
  int fd_ = -1;          // a file's descriptor
  bool open_ = false;    // until end()
  bool waited_ = false;  // close() has waited for the pipe
  bool seekable_ = false;
  std::vector<std::uint8_t> buffer_;  // a file's bytes not yet written
  std::vector<std::uint64_t> ends_;   // where the writes in the buffer end in the file
  std::uint64_t records_from_ = 0;    // see keep_whole_records; no records when record_size_ is 0
  std::uint64_t record_size_ = 0;
  std::uint64_t on_file_ = 0;         // a file's bytes written
  int failure_ = 0;                   // the errno of a file's failed write
  std::unique_ptr<PipeFeeder> feeder_;  // when not seekable
};

}  // namespace host
