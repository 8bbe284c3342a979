#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "host/host_error.h"
#include "host/outputs/open_output.h"
#include "host/outputs/sink.h"

namespace host_test {

// A file of the test's own as a sink, for a format writer: close() ends it
// and throws a HostError with the sink's failure, as a run reports it.
class SinkFile {
 public:
  explicit SinkFile(const std::filesystem::path& path) {
    std::string error;
    sink_ = host::open_sink(path, error);
    if (!sink_) throw host::HostError(error);
  }
  host::Sink& operator*() { return *sink_; }
  host::Sink* operator->() { return sink_.get(); }
  void close() {
    sink_->end();
    if (std::string why = sink_->failure(); !why.empty()) throw host::HostError(why);
  }

 private:
  std::unique_ptr<host::Sink> sink_;
};

}  // namespace host_test
