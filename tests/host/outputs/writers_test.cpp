// The output files parse back with independent readers.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>

#include "tests/host/file_readers.h"
#include "host/host_error.h"
#include "host/outputs/png_writer.h"
#include "host/outputs/trace_writer.h"
#include "host/outputs/wav_writer.h"
#include "host/outputs/y4m_writer.h"

namespace host {
namespace {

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
    Y4mWriter w(dir / "v.y4m");
    w.write_frame(solid_canvas(0, 0, 0));
    w.repeat_frame();
    w.write_frame(solid_canvas(255, 255, 255));
    EXPECT_EQ(w.frames_written(), 3u);
    w.close();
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
    Y4mWriter w(dir / "v.y4m");
    w.write_frame(c);
    w.close();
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
    WavWriter w(dir / "a.wav", 44'100, 2);
    w.write(samples, 3);
    w.close();
    w.close();  // a second close changes nothing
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
  WavWriter w(dir / "a.wav", 44'100, 2);
  w.write(second.data(), 44'100);
  w.write(second.data(), 10);
  // Not closed: the file as a crash would leave it is valid and holds the
  // first second.
  host_test::Wav wav = host_test::read_wav(dir / "a.wav");
  EXPECT_EQ(wav.error, "");
  EXPECT_EQ(wav.samples.size(), 2u * 44'100);
  w.close();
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
    try {
      WavWriter w(c.path, 44'100, 2);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const HostError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find("cannot write '" + c.path.string() + "'"), std::string::npos) << m;
      EXPECT_NE(m.find(c.reason), std::string::npos) << m;
    }
  }
}

TEST(OutputFiles, AFullDiskIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  EXPECT_THROW(
      {
        Y4mWriter w("/dev/full");
        for (int i = 0; i < 4; ++i) w.write_frame(Canvas{});
        w.close();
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
                WavWriter w(path, 44'100, 2);
                try {
                  for (int i = 0; i < 1000; ++i) w.write(sound.data(), 1000);
                } catch (const HostError&) {
                  w.close();
                  throw;
                }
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

  const std::filesystem::path small = dir / "small.png", large = dir / "large.png";
  std::vector<std::uint8_t> noise(200 * 200 * 3);
  std::mt19937 random(1);
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
  EXPECT_EQ(write_with_a_size_limit(20'000, [&] {
              write_png(small, 8, 8, noise.data());
              write_png(large, 200, 200, noise.data());
            }),
            0);
  EXPECT_EQ(host_test::read_png(small).error, "");
  EXPECT_FALSE(std::filesystem::exists(large));
}

// Writes with `write`, then closes `writer` whether the writes failed or not.
template <class Writer>
void write_then_close(Writer& writer, const std::function<void()>& write) {
  try {
    write();
  } catch (const HostError&) {
    writer.close();
    throw;
  }
  writer.close();
}

// A disk that fills up at byte N, inside a header, a piece or between two:
// the failure is reported, by close() where only the last flush meets it,
// and the file keeps the whole pieces that fit, cut back from the rest.
TEST(OutputFiles, AFileCutAtAnyByteKeepsWholeLinesFramesAndSampleFrames) {
  TempDir dir("cut_at_any_byte");
  const std::filesystem::path path = dir / "out";

  // A trace: whole lines.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i * i) + (i % 3 ? " of the trace\n" : "\n");
  for (std::uint64_t limit : {1u, 17u, 1000u, 3333u}) {
    SCOPED_TRACE("trace cut at " + std::to_string(limit));
    EXPECT_EQ(write_with_a_size_limit(limit, [&] {
                TraceWriter w(path);
                write_then_close(w, [&] {
                  for (std::size_t at = 0; at < text.size();) {
                    const std::size_t end = text.find('\n', at);
                    w.line(text.substr(at, end - at));
                    at = end + 1;
                  }
                });
              }),
              0);
    const std::size_t whole = text.rfind('\n', limit - 1);
    const std::string kept = host_test::read_text(path);
    EXPECT_EQ(kept.size(), whole == std::string::npos ? 0 : whole + 1);
    EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << "the lines as written";
  }

  // A WAV: the header and the whole sample frames that fit, the header saying so.
  std::vector<std::int16_t> sound(2 * 1000);
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::int16_t>(i * 7919);
  for (std::uint64_t limit : {20u, 44u, 47u, 2001u}) {
    SCOPED_TRACE("WAV cut at " + std::to_string(limit));
    EXPECT_EQ(write_with_a_size_limit(limit, [&] {
                WavWriter w(path, 44'100, 2);
                write_then_close(w, [&] { w.write(sound.data(), 1000); });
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
  { Y4mWriter(path).close(); }
  const std::uint64_t header = std::filesystem::file_size(path);
  const std::uint64_t frame = 6 + 640 * 480 * 3 / 2;
  for (std::uint64_t limit : {header - 10, header + 3, header + frame + 1000}) {
    SCOPED_TRACE("video cut at " + std::to_string(limit));
    EXPECT_EQ(write_with_a_size_limit(limit, [&] {
                Y4mWriter w(path);
                write_then_close(w, [&] {
                  w.write_frame(solid_canvas(10, 200, 30));
                  w.repeat_frame();
                });
              }),
              0);
    EXPECT_EQ(std::filesystem::file_size(path), limit < header ? 0 : header + (limit - header) / frame * frame);
    if (limit > header) {
      EXPECT_EQ(host_test::read_y4m(path).error, "");
    }
  }
}

}  // namespace
}  // namespace host
