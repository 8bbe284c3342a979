/*
 * Settles whether the paths given for a run's outputs clash with each other or with the data the
 * program reads, then takes each stream from descriptor to sink to its end. The calls go open(),
 * start(), then finish(): open() checks the names before it opens anything and checks again by
 * what the opened files turned out to be. Streams and still folders share one vector; a stream
 * fills `opened`, `identity` and `sink`, a still folder `stills` and `entries`, and the loops tell
 * them apart by is_stream() or by the field left empty.
 */
#include "host/outputs/output_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/outputs/pipe_sink.h"
#include "host/exit_codes.h"

namespace host {
namespace {

std::string names_data_file(const Output& out, const std::string& name) {
  return std::string("option ") + out.option + " names the data file \"" + name + "\" that the program reads ('" +
         out.path.string() + "')";
}

}  // namespace

// An empty path means the option was not given. The table keeps the order of `asked`, whatever the
// order on the command line, so it also fixes which clash or failure is reported first.
OutputTable::OutputTable(const Options& o) {
  const struct {
    OutputKind kind;
    const char* option;
    const std::filesystem::path& path;
  } asked[] = {{OutputKind::video, "--video", o.video},
               {OutputKind::audio, "--audio", o.audio},
               {OutputKind::trace, "--trace", o.trace},
               {OutputKind::png_stills, "--png", o.png_dir},
               {OutputKind::canvas_stills, "--canvas", o.canvas_dir}};
  for (const auto& a : asked)
    if (!a.path.empty()) outputs_.push_back(Output{a.kind, a.option, a.path, {}, {}, nullptr, nullptr, nullptr, {}});
  every_ = o.every;
}

Output* OutputTable::find(OutputKind kind) {
  for (Output& out : outputs_)
    if (out.kind == kind) return &out;
  return nullptr;
}

// Compares the parent folder by identity, not by its text, so two spellings of one folder match.
// Before check_names() has made the still folders, `stills` is null and nothing is found.
const Output* OutputTable::still_folder_taking(const std::filesystem::path& path) const {
  const std::optional<FileIdentity> parent = identity_of_folder_of(path);
  if (!parent) return nullptr;
  for (const Output& folder : outputs_)
    if (folder.stills && *parent == folder.stills->identity() && folder.stills->takes_name(path.filename().string()))
      return &folder;
  return nullptr;
}

bool OutputTable::looks_at_frames() const {
  for (const Output& out : outputs_)
    if (out.kind != OutputKind::audio) return true;
  return false;
}

// Data names are checked for every output before a still folder is made, so a refusal there leaves
// no new folder behind.
std::optional<OutputTable::Refusal> OutputTable::check_names(const DataFiles& data) {
  for (const Output& out : outputs_) {
    // The name is checked first, which also covers a path where nothing exists yet; the identity
    // check below catches another name or a link that leads to a data file.
    if (std::string name = data.taken_for(out.path); !name.empty()) return Refusal{kExitUsage, names_data_file(out, name)};
    if (const std::optional<FileIdentity> there = identity_of(out.path))
      if (std::string name = data.read_as(*there); !name.empty()) return Refusal{kExitUsage, names_data_file(out, name)};
  }
  // The still folders, made where they are missing, are held from here on.
  for (Output& out : outputs_) {
    if (out.kind == OutputKind::png_stills) out.stills = std::make_unique<StillFolder>(out.path, "frame", every_);
    if (out.kind == OutputKind::canvas_stills) out.stills = std::make_unique<StillFolder>(out.path, "canvas", every_);
    if (!out.stills) continue;
    if (!out.stills->error().empty()) return Refusal{kExitHostError, out.stills->error()};
    // Listed before open() opens a stream, so a file that this run creates is not among the
    // entries.
    out.entries = out.stills->entries();
  }
  // A stream output that a still would overwrite.
  for (const Output& out : outputs_)
    if (const Output* folder = out.is_stream() ? still_folder_taking(out.path) : nullptr)
      return Refusal{kExitUsage, std::string("option ") + out.option + " names '" + out.path.string() +
                                     "', a still that " + folder->option + " writes"};
  for (const Output& folder : outputs_) {
    // Names in the folder that no still may be written onto.
    for (const StillFolder::Entry& entry : folder.entries) {
      const std::string said = std::string("option ") + folder.option + ": '" +
                               (folder.path / entry.name).string() + "' ";
      // This test must stay ahead of the next two: the data file check dereferences
      // `entry.identity`.
      if (!entry.identity) return Refusal{kExitUsage, said + "is a link that leads nowhere"};
      if (entry.type != S_IFREG) return Refusal{kExitUsage, said + "is " + pc::DataFolder::not_a_file(entry.type)};
      if (std::string name = data.read_as(*entry.identity); !name.empty())
        return Refusal{kExitUsage, said + "leads to the data file \"" + name + "\" that the program reads"};
    }
  }
  return std::nullopt;
}

// Repeats the checks on the descriptors now held, because what a path led to when check_names()
// looked may differ from what was opened.
std::optional<OutputTable::Refusal> OutputTable::check_opened(const DataFiles& data) const {
  for (std::size_t a = 0; a < outputs_.size(); ++a) {
    const Output& out = outputs_[a];
    if (!out.is_stream()) continue;
    if (std::string name = data.read_as(out.identity); !name.empty()) return Refusal{kExitUsage, names_data_file(out, name)};
    // Where the file lies now: a link may have led somewhere else.
    const std::filesystem::path where = out.opened.where();
    if (!where.empty()) {
      if (std::string name = data.taken_for(where); !name.empty()) return Refusal{kExitUsage, names_data_file(out, name)};
      if (const Output* folder = still_folder_taking(where))
        return Refusal{kExitUsage, std::string("option ") + out.option + " leads to '" + where.string() +
                                       "', a still that " + folder->option + " writes"};
    }
    // Starting at a + 1 compares each pair once: with three streams at 0, 1 and 2 these are 0-1,
    // 0-2 and 1-2.
    for (std::size_t b = a + 1; b < outputs_.size(); ++b)
      if (outputs_[b].is_stream() && one_stream(out.identity, outputs_[b].identity))
        return Refusal{kExitUsage, std::string("options ") + out.option + " and " + outputs_[b].option +
                                       " name the same file '" + outputs_[b].path.string() + "'"};
    // A name already in a still folder may be a link to a stream's file, and a still written under
    // it would land in that stream.
    for (const Output& folder : outputs_) {
      for (const StillFolder::Entry& entry : folder.entries)
        if (entry.identity && one_stream(*entry.identity, out.identity))
          return Refusal{kExitUsage, std::string("option ") + folder.option + ": '" +
                                         (folder.path / entry.name).string() + "' leads to the file of " +
                                         out.option + " ('" + out.path.string() + "')"};
    }
  }
  return std::nullopt;
}

// Walks the whole table, so it also passes outputs that open() had not reached. The removal comes
// while the descriptor is still held.
void OutputTable::close_all() {
  for (Output& out : outputs_) {
    out.opened.remove_if_created();
    out.opened.fd.reset();
  }
}

std::optional<OutputTable::Refusal> OutputTable::open(const DataFiles& data) {
  // Only the pointer is kept, for refuse_still(), so `data` must outlive the table's use.
  data_ = &data;
  if (std::optional<Refusal> refused = check_names(data)) return refused;
  for (Output& out : outputs_) {
    if (!out.is_stream()) continue;
    out.opened = open_output(out.path);
    if (!out.opened) {
      // Copied out first, because close_all() works on the same `opened` that holds the text.
      const std::string why = out.opened.error;
      close_all();
      return Refusal{kExitHostError, why};
    }
    // Kept apart from `opened`, which start() moves into the sink; writes_to(), file_keys() and
    // refuse_still() need the identity after that.
    out.identity = out.opened.identity;
  }
  if (std::optional<Refusal> refused = check_opened(data)) {
    close_all();
    return refused;
  }
  return std::nullopt;
}

std::string OutputTable::start(const std::function<void(const std::string&)>& tell) {
  for (Output& out : outputs_) {
    if (!out.is_stream()) continue;
    const std::string waiting = "waiting for a reader of '" + out.path.string() + "' (" + out.option + ")";
    std::string error;
    // The callback holds copies of `tell` and `waiting`, since a pipe's sink may call it long
    // after start() has returned.
    out.sink = start_output(std::move(out.opened), out.path, [tell, waiting] { tell(waiting); }, error);
    if (!out.sink) return error;
    // Null for a sink that is not a pipe's; finish() relies on this to pick out the pipes it must
    // wait for.
    out.pipe = dynamic_cast<PipeSink*>(out.sink.get());
  }
  return "";
}

bool OutputTable::writes_to(int fd) const {
  const std::optional<FileIdentity> target = identity_of_descriptor(fd);
  for (const Output& out : outputs_)
    if (out.is_stream() && one_stream(out.identity, target)) return true;
  return false;
}

std::vector<pc::DataFolder::FileKey> OutputTable::file_keys() const {
  std::vector<pc::DataFolder::FileKey> keys;
  for (const Output& out : outputs_)
    if (out.is_stream()) keys.emplace_back(out.identity.device, out.identity.inode);
  return keys;
}

// `data_` is null until open() has been called, and the data check is then skipped. Two still
// names that lead to one file are caught by the last test, but only if note_still() was told of
// the first.
std::string OutputTable::refuse_still(const FileIdentity& file) const {
  if (data_)
    if (std::string name = data_->read_as(file); !name.empty())
      return "it is the data file \"" + name + "\" that the program reads";
  for (const Output& out : outputs_)
    if (out.is_stream() && one_stream(out.identity, file)) return std::string("it is the file of ") + out.option;
  if (stills_written_.count(file)) return "it is another still of this run";
  return "";
}

void OutputTable::note_still(const FileIdentity& file) { stills_written_.insert(file); }

// First in table order, not in time: if the sound fails and the video fails later, the video's
// line is returned.
std::string OutputTable::failure() const {
  for (const Output& out : outputs_)
    if (out.sink)
      if (std::string why = out.sink->failure(); !why.empty()) return why;
  return "";
}

std::vector<std::string> OutputTable::finish() {
  // Every stream is ended before any is waited for: the files are complete
  // at once, and a pipe's reader may wait for the end of another stream
  // before it takes the rest of this one.
  std::vector<PipeSink*> pipes;
  for (Output& out : outputs_) {
    if (!out.sink) continue;
    out.sink->end();
    if (out.pipe) pipes.push_back(out.pipe);
  }
  // Calls end() on the pipes again, which changes nothing, and joins their threads, so the state
  // read below is final.
  PipeSink::finish_together(pipes);
  std::vector<std::string> lines;
  // Only pipes given up on are listed; a pipe whose write failed reports through failure()
  // instead.
  for (const PipeSink* pipe : pipes)
    if (pipe->given_up()) lines.push_back(pipe->failure());
  return lines;
}

}  // namespace host
