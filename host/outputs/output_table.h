#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/options.h"
#include "host/outputs/data_files.h"
#include "host/outputs/file_identity.h"
#include "host/outputs/open_output.h"
#include "host/outputs/sink.h"
#include "host/outputs/still_folder.h"
#include "platform/dos/data_folder.h"

namespace host {

class PipeSink;

enum class OutputKind { video, audio, trace, png_stills, canvas_stills };

// One output of the run: what the command line named, and once opened, what
// it is and where its bytes go.
struct Output {
  OutputKind kind;
  const char* option;  // "--video", ...
  std::filesystem::path path;

  bool is_stream() const { return kind != OutputKind::png_stills && kind != OutputKind::canvas_stills; }

  // A stream (video, audio, trace): opened by open(), its sink made by start().
  OpenedOutput opened;
  FileIdentity identity;
  std::unique_ptr<Sink> sink;
  PipeSink* pipe = nullptr;  // the sink, when it is a pipe's
  // A still folder, held from open() on, and the names in it that a still
  // would take, as they were before the run.
  std::unique_ptr<StillFolder> stills;
  std::vector<StillFolder::Entry> entries;
};

// The outputs of a run, in one table built once from the options: every
// check, the recorder, the notices and the standard-output handling walk it.
//
// open() opens each output without truncating anything and checks what was
// opened: no output is a file the program reads (by identity, and by a name
// in the data folder that DOS would take for one of the program's names),
// no two outputs are one file, no stream output is a still's name, and no
// still's name already in a still folder leads where no still may go. Only
// then does start() truncate the files and make the sinks.
class OutputTable {
 public:
  explicit OutputTable(const Options& options);

  bool empty() const { return outputs_.empty(); }
  std::vector<Output>& outputs() { return outputs_; }
  Output* find(OutputKind kind);
  // Whether an output needs the frames' pixels: all but the sound do.
  bool looks_at_frames() const;

  struct Refusal {
    int exit_code;  // 2 for a clash the command line asks for, 1 for an output that cannot be opened
    std::string line;
  };
  // On a refusal nothing is truncated and every file this run made is gone.
  std::optional<Refusal> open(const DataFiles& data);
  // Truncates the files and makes the sinks; a pipe's notice goes to `tell`.
  // Returns "" or the line that says what failed.
  std::string start(const std::function<void(const std::string&)>& tell);

  // Whether an output writes into what `fd` leads to (not /dev/null).
  bool writes_to(int fd) const;
  // The files the program may never open: the stream outputs.
  std::vector<pc::DataFolder::FileKey> file_keys() const;
  // Why no still may be written onto `file`, or "".
  std::string refuse_still(const FileIdentity& file) const;
  void note_still(const FileIdentity& file);

  // The first failure of a stream output, or "".
  std::string failure() const;
  // Ends every stream and waits for the pipes' readers together. Returns the
  // line of each pipe given up on.
  std::vector<std::string> finish();

 private:
  // Also makes the still folders, once no name refuses them.
  std::optional<Refusal> check_names(const DataFiles& data);
  std::optional<Refusal> check_opened(const DataFiles& data) const;
  // The still folder whose stills would take the place of `path`, or null.
  const Output* still_folder_taking(const std::filesystem::path& path) const;
  void close_all();

  std::vector<Output> outputs_;
  std::uint64_t every_ = 1;  // the stills' --every
  const DataFiles* data_ = nullptr;
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& f) const {
      return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(f.device) * 0x9E3779B97F4A7C15ull ^
                                        static_cast<std::uint64_t>(f.inode));
    }
  };
  std::unordered_set<FileIdentity, IdentityHash> stills_written_;
};

}  // namespace host
