#pragma once
#include <stdexcept>

namespace host {

// A failure on the host's side (an output file that cannot be written, a
// missing data folder). The run ends with the message and a non-zero exit.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
