/*
 * Checks that show times in picoseconds become the right number of 60 Hz video frames, each with
 * the right picture. The clock functions are tested alone first. Then a recorder is given frames
 * in display order and a closing time, its sink is ended, and the file is read back to compare
 * frame counts and brightness.
 */
#include "host/outputs/video_recorder.h"

#include <gtest/gtest.h>

#include "tests/host/file_readers.h"
#include "tests/host/outputs/sink_file.h"
#include "host/outputs/show_clock.h"

namespace host {
namespace {

pc::FrameImage grey_frame(std::uint64_t number, pc::Picos t, std::uint8_t grey) {
  pc::FrameImage f;
  f.number = number;
  f.display_time = t;
  f.width = 4;
  f.height = 2;
  f.rgb.assign(4 * 2 * 3, grey);
  // The border has the picture's grey, so a sampled pixel reads the same whether it falls on the
  // 4x2 image or around it.
  f.border[0] = f.border[1] = f.border[2] = grey;
  return f;
}

TEST(ShowClock, StreamTimesAndCountsAgree) {
  for (std::uint64_t rate : {60u, 44'100u, 19'294u}) {
    for (std::uint64_t i : {0u, 1u, 59u, 60u, 61u, 44'099u, 44'100u, 1'000'000u}) {
      pc::Picos t = stream_time(i, rate);
      // An item starting exactly at t is not yet counted; one picosecond later it is.
      EXPECT_EQ(stream_items_before(t, rate), i) << i << " at " << rate;
      EXPECT_EQ(stream_items_before(t + 1, rate), i + 1) << i << " at " << rate;
    }
  }
  // Stream times round down: a sixtieth of a second is 16,666,666,666.67 ps.
  EXPECT_EQ(stream_time(1, 60), 16'666'666'666u);
  EXPECT_EQ(stream_items_before(pc::kPicosPerSecond, 60), 60u);
  EXPECT_EQ(stream_items_before(3'600 * pc::kPicosPerSecond + 1, 44'100), 3'600u * 44'100 + 1);
}

// Output frame k at k/60 s shows the last frame displayed at or before then.
TEST(VideoRecorder, EachOutputFrameShowsWhatTheScreenShowedAtItsMoment) {
  host_test::TempDir dir("video");
  const pc::Picos sixtieth = stream_time(1, 60);
  {
    host_test::SinkFile file(dir / "v.y4m");
    VideoRecorder v(*file);
    v.on_frame(grey_frame(1, sixtieth + 5, 50));              // after output frames 0 and 1 began
    v.on_frame(grey_frame(2, 2 * sixtieth + 100, 100));       // replaced before output 3: never seen
    v.on_frame(grey_frame(3, 2 * sixtieth + 200, 150));
    v.on_frame(grey_frame(4, 4 * sixtieth, 200));             // exactly at output frame 4
    // Frame 6 starts one picosecond before this end, so it still counts, making seven.
    v.complete(stream_time(6, 60) + 1);                      // output frames 0 to 6
    EXPECT_EQ(v.frames_written(), 7u);
    file.close();
  }
  host_test::Y4m y = host_test::read_y4m(dir / "v.y4m");
  ASSERT_EQ(y.error, "");
  ASSERT_EQ(y.frames.size(), 7u);
  // Black until the first frame arrives; 100 is missing because 150 replaced it before output
  // frame 3 began.
  const int expected_grey[] = {0, 0, 50, 150, 200, 200, 200};
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(y.frames[k][320 * 640 + 320], luma(expected_grey[k], expected_grey[k], expected_grey[k])) << "frame " << k;
}

TEST(VideoRecorder, LengthIsTheShowTimeRoundedUpToWholeFrames) {
  struct Case {
    pc::Picos end;
    std::size_t frames;
  };
  // Half a second gives 30: frames 0 to 29 start before it, and frame 30 would start exactly at
  // the end.
  const Case cases[] = {{1, 1}, {stream_time(1, 60), 1}, {stream_time(1, 60) + 1, 2}, {pc::kPicosPerSecond / 2, 30}};
  for (const Case& c : cases) {
    host_test::TempDir dir("video_len");
    host_test::SinkFile file(dir / "v.y4m");
    VideoRecorder v(*file);
    // No frame was ever shown, yet the length is still filled.
    v.complete(c.end);
    file.close();
    EXPECT_EQ(host_test::read_y4m(dir / "v.y4m").frames.size(), c.frames) << c.end;
  }
}

}  // namespace
}  // namespace host
