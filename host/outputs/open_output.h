#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/outputs/file_identity.h"
#include "host/outputs/sink.h"
#include "platform/dos/unique_fd.h"

namespace host {

// An output opened for writing but not yet truncated, so that what it is can
// be checked on the descriptor before a byte of it changes.
struct OpenedOutput {
  pc::UniqueFd fd;              // open for writing; O_PATH for a named pipe with no reader yet
  FileIdentity identity;        // of the descriptor
  bool awaiting_reader = false;  // a named pipe nobody has opened for reading yet
  bool regular = false;          // a regular file (truncated when the run starts)
  bool seekable = false;         // written through a FileSink, else through a PipeSink
  std::filesystem::path created;  // where this run made the file (a link that led nowhere: its target), or empty
  std::string error;              // why it could not be opened, "cannot write 'PATH': REASON"

  explicit operator bool() const { return static_cast<bool>(fd); }
  // Where the opened file lies now, as the kernel names it, or empty for
  // what lies in no folder (a pipe, a socket).
  std::filesystem::path where() const;
  // Removes the file when this run made it and the name still leads to it.
  void remove_if_created();
};

// Opens `path` for writing without truncating it and without waiting: a
// missing file is made (also through a link that leads nowhere yet), a named
// pipe without a reader is held by an O_PATH descriptor until one comes.
OpenedOutput open_output(const std::filesystem::path& path);

// The opened output made ready to write: a regular file truncated, then the
// sink it is written through (a FileSink when it seeks, else a PipeSink,
// which calls `reader_wait_notice` once when the run has waited a second for
// a named pipe's reader). Null, with `error` set, when truncating fails.
std::unique_ptr<Sink> start_output(OpenedOutput opened, const std::filesystem::path& path,
                                   std::function<void()> reader_wait_notice, std::string& error);

// A path opened and started at once, for writers that need no checks (tests,
// tools): null with `error` set when it cannot be written.
std::unique_ptr<Sink> open_sink(const std::filesystem::path& path, std::string& error);

}  // namespace host
