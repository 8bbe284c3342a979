// A program for the launcher and DOS 4B00h to run. It follows a script of
// words, from its arguments or else from TEST_CHILD_SCRIPT:
//   s<N>  interrupt F0h with AL = 's', AH = N     -  AL = '-'     +  AL = '+'
//   i<L>.<H>  interrupt F0h with AL = L, AH = H (decimal)
//   w<N>  sleep N ms     x<N>  exit with code N     abort  crash     kill  killed by SIGKILL
//   f<N>  N requests (AL = '+') written without reading any answer
//   q<N>  the same, but only as many as the channel takes without waiting
//   a<N>  ended by SIGALRM N seconds from now, whatever it is doing
//   d     report its open file descriptors
//   u     report how many answers wait unread on the channel
//   g     leave behind a process in a session of its own that keeps the channel
//         and, once a file "go" appears in the working directory, sends one
//         request without reading and writes to grandchild_report.txt whether
//         the channel took it
// and reports to child_report.txt in its working directory: its pid, its
// argument count, its channel, each AX answer, and "end" when the script is done.
#include <dirent.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/int_f0_client.h"

namespace {

void report_descriptors(std::FILE* report) {
  DIR* dir = opendir("/proc/self/fd");
  std::vector<int> fds;
  while (dir) {
    const dirent* e = readdir(dir);
    if (!e) break;
    if (e->d_name[0] != '.' && std::atoi(e->d_name) != dirfd(dir) && std::atoi(e->d_name) != fileno(report))
      fds.push_back(std::atoi(e->d_name));
  }
  if (dir) closedir(dir);
  std::sort(fds.begin(), fds.end());
  std::fprintf(report, "fds");
  for (int fd : fds) std::fprintf(report, " %d", fd);
  std::fprintf(report, "\n");
}

void leave_grandchild() {
  if (fork() != 0) return;
  setsid();
  struct stat st;
  for (int i = 0; i < 2000 && stat("go", &st) != 0; ++i) usleep(10000);
  const unsigned char request[2] = {'+', 0};
  const ssize_t sent = send(int_f0_channel(), request, 2, MSG_NOSIGNAL | MSG_DONTWAIT);
  const int error = errno;
  if (std::FILE* out = std::fopen("grandchild_report.txt", "w")) {
    if (sent == 2)
      std::fprintf(out, "sent\n");
    else
      std::fprintf(out, "refused %s\n", error == EPIPE ? "EPIPE" : std::strerror(error));
    std::fclose(out);
  }
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> script(argv + 1, argv + argc);
  if (script.empty()) {
    const char* text = std::getenv("TEST_CHILD_SCRIPT");
    std::istringstream words(text ? text : "");
    for (std::string w; words >> w;) script.push_back(w);
  }
  std::FILE* report = std::fopen("child_report.txt", "w");
  if (!report) return 100;
  std::fprintf(report, "pid %d\nargs %d\nchannel %d\n", static_cast<int>(getpid()), argc - 1, int_f0_channel());
  std::fflush(report);
  for (const std::string& w : script) {
    long ax = -2;
    if (w[0] == 's') ax = int_f0('s', static_cast<unsigned char>(std::atoi(w.c_str() + 1)));
    if (w == "-" || w == "+") ax = int_f0(static_cast<unsigned char>(w[0]), 0);
    if (w[0] == 'i') {
      char* ah = nullptr;
      const long al = std::strtol(w.c_str() + 1, &ah, 10);
      ax = int_f0(static_cast<unsigned char>(al), static_cast<unsigned char>(std::atoi(ah + 1)));
    }
    if (w[0] == 'w') std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(w.c_str() + 1)));
    if (w[0] == 'x') return std::atoi(w.c_str() + 1);
    if (w[0] == 'a' && w != "abort") alarm(static_cast<unsigned>(std::atoi(w.c_str() + 1)));
    if (w[0] == 'f') {
      std::fprintf(report, "flood\n");
      std::fflush(report);
      const unsigned char request[2] = {'+', 0};
      for (int i = std::atoi(w.c_str() + 1); i > 0; --i)
        if (write(int_f0_channel(), request, 2) != 2) break;
    }
    if (w == "abort") {
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      std::abort();
    }
    if (w == "kill") kill(getpid(), SIGKILL);
    if (w[0] == 'q') {
      const unsigned char request[2] = {'+', 0};
      for (int i = std::atoi(w.c_str() + 1); i > 0; --i)
        if (send(int_f0_channel(), request, 2, MSG_DONTWAIT | MSG_NOSIGNAL) != 2) break;
    }
    if (w == "d") report_descriptors(report);
    if (w == "u") {
      int bytes = -2;
      ioctl(int_f0_channel(), FIONREAD, &bytes);
      std::fprintf(report, "unread %d\n", bytes / 2);
    }
    if (w == "g") leave_grandchild();
    if (ax != -2) std::fprintf(report, "ax %ld\n", ax);
    std::fflush(report);
  }
  std::fprintf(report, "end\n");
  std::fclose(report);
  return 0;
}
