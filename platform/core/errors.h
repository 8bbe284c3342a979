#pragma once
#include <stdexcept>
#include <string>

namespace pc {

// The emulated program did something the machine cannot go on from (a wait that
// can never end, a jump through an empty vector). The run stops with the message.
class MachineFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// DOS function 4Ch: the program ends with a return code.
class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return "program exit"; }

 private:
  int code_;
};

// The host ends the run early (time limit, Escape, window closed, Ctrl-C).
class RunStopped : public std::exception {
 public:
  explicit RunStopped(std::string why) : why_(std::move(why)) {}
  const char* what() const noexcept override { return why_.c_str(); }

 private:
  std::string why_;
};

}  // namespace pc
