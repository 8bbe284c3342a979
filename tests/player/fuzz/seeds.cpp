// Writes the fuzz target's seed modules into the folder given: a few small
// modules of our own that use every effect the player performs.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/player/s3m_builder.h"

using namespace player_test;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  auto write = [&](const char* name, const ModuleSpec& desc) {
    std::vector<std::uint8_t> bytes = build(desc).bytes;
    std::ofstream(std::filesystem::path(argv[1]) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  std::vector<Row> rows;
  // The 15 letters are dealt out cell after cell across the 8 channels, so a letter moves to other
  // channels from row to row.
  const char* letters = "ABDEFGHJKLOQSTV";
  for (int r = 0; r < 32; ++r) {
    Row row;
    for (int c = 0; c < 8; ++c) {
      // Every third cell gets a note, in octaves 3 to 5, with instrument 1 on even channels and 2
      // on odd ones.
      Ev e = (r + c) % 3 == 0 ? note(c, static_cast<std::uint8_t>(0x30 + (r % 3) * 0x10 + (r + c) % 12), 1 + c % 2)
                              : at(c);
      char letter = letters[(r * 8 + c) % 15];
      // A, B and T get fixed values because they steer speed, order and tempo; the others run from
      // 23h in row 0 to 42h in row 31.
      e.fx(letter, static_cast<std::uint8_t>(letter == 'A' ? 4 : letter == 'B' ? 1 : letter == 'T' ? 140 : 0x23 + r));
      if (c == 7) e.vol(static_cast<std::uint8_t>(r * 2));
      row.push_back(e);
    }
    rows.push_back(row);
  }
  ModuleSpec all = simple_module(rows);
  InstrumentSpec one_shot;
  one_shot.data.assign(200, 180);
  // Becomes instrument 2, which the notes on odd channels name.
  all.instruments.push_back(one_shot);
  all.orders = {0, 0, 0xFF, 0xFF};
  write("effects.s3m", all);
  write("one_note.s3m", simple_module({{note(0, 0x40, 1)}}));
  ModuleSpec two = simple_module({{note(0, 0x40, 1).fx('J', 0x47)}, {at(0).fx('S', 0xD2)}}, 3, 200);
  two.patterns.push_back(two.patterns[0]);
  // FEh is the S3M marker entry, which names no pattern, and FFh ends the list.
  two.orders = {0, 1, 0xFE, 1, 0xFF, 0xFF};
  write("two_patterns.s3m", two);
  return 0;
}
