#pragma once
#include <sys/types.h>

#include <string>

namespace host_test {

// A private X server (Xvfb) for window tests, started on a free display and
// ended by the destructor. Points DISPLAY at it while it lives.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return pid_ > 0 && !display_.empty(); }
  // Ends the server now, as a crash or a logout would (DISPLAY stays set).
  void stop();
  const std::string& why_not() const { return why_not_; }

 private:
  bool start(int number);

  pid_t pid_ = -1;
  std::string display_;
  std::string why_not_;
  std::string saved_display_;
  bool had_display_ = false;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();

 private:
  std::string name_, saved_;
  bool had_ = false;
};

}  // namespace host_test
