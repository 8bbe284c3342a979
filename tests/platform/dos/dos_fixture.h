#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/core/machine.h"
#include "platform/dos/dos.h"

namespace pc::testing {

// A fresh temporary folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dos_test_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  void write(const std::filesystem::path& name, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

// A machine whose DOS serves <temp>/data and has started a program.
class DosTest : public ::testing::Test {
 protected:
  DosTest() : dos(machine, folder.path() / "data") {
    std::filesystem::create_directory(folder.path() / "data");
    dos.start_program();
  }

  Regs call(Regs r) {
    machine.interrupt(0x21, r);
    return r;
  }
  Regs call_ax(std::uint16_t ax) {
    Regs r;
    r.set_ax(ax);
    return call(r);
  }
  // Places an ASCIIZ string in the program's image and returns regs with DS:DX at it.
  Regs with_string(const std::string& s, std::uint16_t ax) {
    std::uint16_t seg = dos.reserve_image(static_cast<std::uint16_t>(s.size() / 16 + 1));
    std::memcpy(machine.ram(seg, 0), s.c_str(), s.size() + 1);
    Regs r;
    r.ds = seg;
    r.set_dx(0);
    r.set_ax(ax);
    return r;
  }

  TempFolder folder;
  Machine machine;
  Dos dos;
};

}  // namespace pc::testing
