// The output files parse back with independent readers.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <random>

#include "tests/host/file_readers.h"
#include "tests/host/outputs/sink_file.h"
#include "host/host_error.h"
#include "host/outputs/file_sink.h"
#include "host/outputs/png_writer.h"
#include "host/outputs/still_folder.h"
#include "host/outputs/trace_writer.h"
#include "host/outputs/wav_writer.h"
#include "host/outputs/y4m_writer.h"

namespace host {
namespace {

using host_test::SinkFile;
using host_test::TempDir;

Canvas solid_canvas(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Canvas c;
  for (std::size_t i = 0; i < c.rgb.size(); i += 3) {
    c.rgb[i] = r;
    c.rgb[i + 1] = g;
    c.rgb[i + 2] = b;
  }
  return c;
}

TEST(Y4mWriter, StreamHeaderAndFramesParseBack) {
  TempDir dir("y4m");
  {
    SinkFile file(dir / "v.y4m");
    Y4mWriter w(*file);
    w.write_frame(solid_canvas(0, 0, 0));
    w.repeat_frame();
    w.write_frame(solid_canvas(255, 255, 255));
    EXPECT_EQ(w.frames_written(), 3u);
    file.close();
  }
  host_test::Y4m y = host_test::read_y4m(dir / "v.y4m");
  ASSERT_EQ(y.error, "");
  EXPECT_EQ(y.header, "YUV4MPEG2 W640 H480 F60:1 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED");
  ASSERT_EQ(y.frames.size(), 3u);
  const std::size_t luma_size = 640 * 480;
  // Black and white in limited range: Y 16 and 235, chroma neutral.
  EXPECT_EQ(y.frames[0][0], 16);
  EXPECT_EQ(y.frames[0][luma_size], 128);
  EXPECT_EQ(y.frames[1], y.frames[0]);
  EXPECT_EQ(y.frames[2][luma_size - 1], 235);
  EXPECT_EQ(y.frames[2][luma_size + 1], 128);
  EXPECT_EQ(y.frames[2].back(), 128);
}

TEST(Y4mWriter, ColourConversionFollowsBt601LimitedRange) {
  struct Case {
    int r, g, b;
    int y, cb, cr;
  };
  // Reference values of the BT.601 studio-range equations, rounded.
  const Case cases[] = {
      {0, 0, 0, 16, 128, 128},      {255, 255, 255, 235, 128, 128}, {255, 0, 0, 82, 90, 240},
      {0, 255, 0, 145, 54, 34},     {0, 0, 255, 41, 240, 110},      {128, 128, 128, 126, 128, 128},
      {170, 85, 0, 102, 78, 171},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(luma(c.r, c.g, c.b), c.y, 1) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(chroma_blue(4 * c.r, 4 * c.g, 4 * c.b), c.cb, 1) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(chroma_red(4 * c.r, 4 * c.g, 4 * c.b), c.cr, 1) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(Y4mWriter, ChromaIsTheMeanOfEachTwoByTwoBlock) {
  Canvas c = solid_canvas(0, 0, 0);
  // The top-left block: one pure blue pixel among three black ones.
  c.rgb[2] = 255;
  TempDir dir("y4m_chroma");
  {
    SinkFile file(dir / "v.y4m");
    Y4mWriter w(*file);
    w.write_frame(c);
    file.close();
  }
  host_test::Y4m y = host_test::read_y4m(dir / "v.y4m");
  ASSERT_EQ(y.frames.size(), 1u);
  const std::size_t luma_size = 640 * 480;
  EXPECT_EQ(y.frames[0][luma_size], chroma_blue(0, 0, 255));
  EXPECT_NEAR(y.frames[0][luma_size], 128 + (240 - 128) / 4, 1);
  EXPECT_EQ(y.frames[0][luma_size + 1], 128);
}

TEST(WavWriter, HeaderDescribesTheSamples) {
  TempDir dir("wav");
  const std::int16_t samples[] = {0, -1, 32767, -32768, 1234, -1234};
  {
    SinkFile file(dir / "a.wav");
    WavWriter w(*file, 44'100, 2);
    w.write(samples, 3);
    w.finish();
    file.close();
    file.close();  // a second end changes nothing
  }
  host_test::Wav wav = host_test::read_wav(dir / "a.wav");
  ASSERT_EQ(wav.error, "");
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 44'100u);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.samples, std::vector<std::int16_t>(std::begin(samples), std::end(samples)));
}

TEST(WavWriter, HeaderIsPatchedWhileWritingSoACutFileStaysReadable) {
  TempDir dir("wav_patch");
  std::vector<std::int16_t> second(2 * 44'100, 7);
  SinkFile file(dir / "a.wav");
  WavWriter w(*file, 44'100, 2);
  w.write(second.data(), 44'100);
  w.write(second.data(), 10);
  // Not closed: the file as a crash would leave it is valid and holds the
  // first second.
  host_test::Wav wav = host_test::read_wav(dir / "a.wav");
  EXPECT_EQ(wav.error, "");
  EXPECT_EQ(wav.samples.size(), 2u * 44'100);
  w.finish();
  file.close();
  EXPECT_EQ(host_test::read_wav(dir / "a.wav").samples.size(), 2u * 44'110);
}

TEST(PngWriter, PixelsAndChunksParseBack) {
  const int w = 5, h = 3;
  std::vector<std::uint8_t> rgb(w * h * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 37);
  TempDir dir("png");
  write_png(dir / "p.png", w, h, rgb.data());
  host_test::Png p = host_test::read_png(dir / "p.png");
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.width, w);
  EXPECT_EQ(p.height, h);
  EXPECT_EQ(p.rgb, rgb);
}

TEST(OutputFiles, UnwritablePathsFailWithTheReason) {
  TempDir dir("unwritable");
  struct Case {
    std::filesystem::path path;
    const char* reason;
  };
  const Case cases[] = {
      {dir / "missing" / "x.out", "No such file or directory"},
      {dir.path(), "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string m;
    EXPECT_EQ(open_sink(c.path, m), nullptr) << "opened " << c.path;
    EXPECT_NE(m.find("cannot write '" + c.path.string() + "'"), std::string::npos) << m;
    EXPECT_NE(m.find(c.reason), std::string::npos) << m;
  }
}

TEST(OutputFiles, AFullDiskIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  EXPECT_THROW(
      {
        SinkFile file("/dev/full");
        Y4mWriter w(*file);
        for (int i = 0; i < 4; ++i) w.write_frame(Canvas{});
        file.close();
      },
      HostError);
}

// Runs `write` in a child process whose files may grow to `limit` bytes (a
// disk that fills up); the child's exit status: 0 when `write` threw a
// HostError that says so, 1 when it threw none, 2 for another message.
int write_with_a_size_limit(std::uint64_t limit, const std::function<void()>& write) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    try {
      write();
    } catch (const HostError& e) {
      _exit(std::string(e.what()).find("File too large") == std::string::npos ? 2 : 0);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A disk that fills up part way: the WAV keeps the whole sample frames that
// reached it, its header saying exactly those; a still cut short is removed.
TEST(OutputFiles, AFileCutShortByAFullDiskSaysWhatItHolds) {
  TempDir dir("cut_short");
  std::vector<std::int16_t> sound(2 * 1000);
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::int16_t>(i * 7919);
  // Cut inside the first second, and past the first second's patched header.
  for (std::uint64_t limit : {60'001u, 200'003u}) {
    SCOPED_TRACE(limit);
    const std::filesystem::path path = dir / "a.wav";
    EXPECT_EQ(write_with_a_size_limit(limit, [&] {
                SinkFile file(path);
                WavWriter w(*file, 44'100, 2);
                for (int i = 0; i < 1000; ++i) w.write(sound.data(), 1000);
                w.finish();
                file.close();
              }),
              0);
    std::vector<std::uint8_t> bytes = host_test::read_file(path);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_LE(bytes.size(), limit);
    EXPECT_GT(bytes.size(), limit - 4);
    host_test::Wav wav = host_test::decode_wav(bytes);
    EXPECT_EQ(wav.error, "");
    ASSERT_EQ(wav.samples.size(), (bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < wav.samples.size(); ++i) ASSERT_EQ(wav.samples[i], sound[i % sound.size()]) << i;
  }

  // A still: whole, or none at all. One the run made goes; one that was
  // there before is emptied, not removed.
  std::vector<std::uint8_t> noise(200 * 200 * 3);
  std::mt19937 random(1);
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
  const StillFolder stills(dir / "stills", "frame", 1);
  const std::filesystem::path small = still_path(stills.path(), "frame", 1), large = still_path(stills.path(), "frame", 2),
                              old = still_path(stills.path(), "frame", 3);
  std::ofstream(old) << "an old one";
  EXPECT_EQ(write_with_a_size_limit(20'000, [&] {
              auto none = [](const FileIdentity&) { return std::string(); };
              FileIdentity written;
              if (!stills.write(1, encode_png(8, 8, noise.data()), none, written).empty()) _exit(3);
              std::string large_failed = stills.write(2, encode_png(200, 200, noise.data()), none, written);
              std::string old_failed = stills.write(3, encode_png(200, 200, noise.data()), none, written);
              if (large_failed.find("File too large") == std::string::npos ||
                  old_failed.find("File too large") == std::string::npos)
                _exit(2);
              _exit(0);
            }),
            0);
  EXPECT_EQ(host_test::read_png(small).error, "");
  EXPECT_FALSE(std::filesystem::exists(large));
  ASSERT_TRUE(std::filesystem::exists(old));
  EXPECT_EQ(std::filesystem::file_size(old), 0u);
}

// Each piece of `pieces` written as one record; then the file ended, with
// the failure thrown as a run reports it.
void write_pieces(const std::filesystem::path& path, const std::vector<std::string>& pieces) {
  SinkFile file(path);
  for (const std::string& piece : pieces) file->write(piece);
  file.close();
}

// A disk that fills up at byte N, inside a header, a piece, exactly at the
// end of one, or between two: the failure is reported, by the end where only
// the last flush meets it, and the file keeps every whole piece that ended at
// or before N, cut back from the rest.
TEST(OutputFiles, AFileCutAtAnyByteKeepsWholeLinesFramesAndSampleFrames) {
  TempDir dir("cut_at_any_byte");
  const std::filesystem::path path = dir / "out";

  // A trace: whole lines, cut at every byte of its first lines and at some later.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i * i) + (i % 3 ? " of the trace\n" : "\n");
  std::vector<std::uint64_t> limits;
  for (std::uint64_t n = 1; n <= 120; ++n) limits.push_back(n);
  for (std::uint64_t n : {1000u, 3333u}) limits.push_back(n);
  for (std::uint64_t limit : limits) {
    SCOPED_TRACE("trace cut at " + std::to_string(limit));
    EXPECT_EQ(write_with_a_size_limit(limit, [&] {
                SinkFile file(path);
                TraceWriter w(*file);
                for (std::size_t at = 0; at < text.size();) {
                  const std::size_t end = text.find('\n', at);
                  w.line(text.substr(at, end - at));
                  at = end + 1;
                }
                file.close();
              }),
              0);
    const std::size_t whole = text.rfind('\n', limit - 1);
    const std::string kept = host_test::read_text(path);
    ASSERT_EQ(kept.size(), whole == std::string::npos ? 0 : whole + 1);
    EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << "the lines as written";
  }

  // Pieces of any size, cut at each piece's end and one byte either side:
  // a piece that ended exactly at N is kept.
  const std::vector<std::string> pieces = {"a", "bcdef", std::string(70'000, 'g'), "hi", std::string(3000, 'j')};
  std::uint64_t end = 0;
  for (const std::string& piece : pieces) {
    end += piece.size();
    for (std::uint64_t limit : {end - 1, end, end + 1}) {
      SCOPED_TRACE("pieces cut at " + std::to_string(limit));
      EXPECT_EQ(write_with_a_size_limit(limit, [&] { write_pieces(path, pieces); }), limit >= 73'008 ? 1 : 0);
      std::uint64_t kept = 0;
      for (const std::string& p : pieces) {
        if (kept + p.size() > limit) break;
        kept += p.size();
      }
      EXPECT_EQ(std::filesystem::file_size(path), kept);
    }
  }

  // A WAV: the header and the whole sample frames that fit, the header saying so.
  std::vector<std::int16_t> sound(2 * 1000);
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::int16_t>(i * 7919);
  for (std::uint64_t limit : {20u, 43u, 44u, 47u, 48u, 49u, 2001u, 2004u}) {
    SCOPED_TRACE("WAV cut at " + std::to_string(limit));
    EXPECT_EQ(write_with_a_size_limit(limit, [&] {
                SinkFile file(path);
                WavWriter w(*file, 44'100, 2);
                w.write(sound.data(), 1000);
                w.finish();
                file.close();
              }),
              0);
    const std::vector<std::uint8_t> bytes = host_test::read_file(path);
    EXPECT_EQ(bytes.size(), limit < 44 ? 0 : 44 + (limit - 44) / 4 * 4);
    if (bytes.size() < 44) continue;
    const host_test::Wav wav = host_test::decode_wav(bytes);
    EXPECT_EQ(wav.error, "");
    EXPECT_EQ(wav.samples, std::vector<std::int16_t>(sound.begin(), sound.begin() + (bytes.size() - 44) / 2));
  }

  // A video: whole frames.
  {
    SinkFile file(path);
    Y4mWriter w(*file);
    file.close();
  }
  const std::uint64_t header = std::filesystem::file_size(path);
  const std::uint64_t frame = 6 + 640 * 480 * 3 / 2;
  for (std::uint64_t limit : {header - 10, header, header + 3, header + frame - 1, header + frame, header + frame + 1000}) {
    SCOPED_TRACE("video cut at " + std::to_string(limit));
    EXPECT_EQ(write_with_a_size_limit(limit, [&] {
                SinkFile file(path);
                Y4mWriter w(*file);
                w.write_frame(solid_canvas(10, 200, 30));
                w.repeat_frame();
                file.close();
              }),
              0);
    EXPECT_EQ(std::filesystem::file_size(path), limit < header ? 0 : header + (limit - header) / frame * frame);
    if (limit > header) {
      EXPECT_EQ(host_test::read_y4m(path).error, "");
    }
  }
}

// Once a file has failed and been cut back, nothing more reaches it, even
// when there is room again; a header may still be patched within it.
TEST(OutputFiles, AFailedFileTakesNothingMoreWhenRoomComesBack) {
  TempDir dir("room_again");
  const std::filesystem::path path = dir / "out";
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    rlimit r{100, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, SIG_IGN);
    SinkFile file(path);
    file->write(std::string(60, 'a'));
    file->write(std::string(60, 'b'));
    file->flush();  // fails at byte 100: the file keeps the a's
    if (file->failure().find("File too large") == std::string::npos) _exit(2);
    r.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &r);
    file->write(std::string(10, 'c'));
    file->flush();
    file->write_at(0, "A", 1);
    file->end();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(host_test::read_text(path), "A" + std::string(59, 'a'));
}

}  // namespace
}  // namespace host
