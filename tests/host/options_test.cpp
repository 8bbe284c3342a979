/*
 * Feeds argument lists to parse_options() and checks the two halves of what comes back: an error
 * text, empty on success, and the options themselves. The conversion behind --seconds is also
 * tested directly through parse_seconds(), where a refused text gives no value instead of a
 * message. The help text is checked for the option names. The tests share no state, so they can
 * run in any order.
 */
#include "host/options.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Options, ReadsEveryOptionInBothSpellings) {
  // Separate values and "=" values are mixed in one list, so a value taken from the wrong argument
  // would shift what follows. --every is accepted here because --png and --canvas are present.
  ParseResult r = parse_options({"--video", "a.y4m", "--audio=b.wav", "--png", "stills", "--every=5", "--seconds",
                                 "2.5", "--trace", "t.txt", "--data=files", "--headless", "--canvas", "shots"});
  // Stops the test on a failed parse, so the message is shown instead of a row of wrong fields.
  ASSERT_EQ(r.error, "");
  const Options& o = r.options;
  EXPECT_EQ(o.video, "a.y4m");
  EXPECT_EQ(o.audio, "b.wav");
  EXPECT_EQ(o.png_dir, "stills");
  EXPECT_EQ(o.canvas_dir, "shots");
  EXPECT_EQ(o.every, 5u);
  EXPECT_EQ(o.seconds, pc::Picos{2'500'000'000'000});
  EXPECT_EQ(o.trace, "t.txt");
  EXPECT_EQ(o.data_dir, "files");
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.help);
}

TEST(Options, DefaultsWithNoArguments) {
  ParseResult r = parse_options({});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.every, 1u);
  // No value at all, which differs from zero: --seconds refuses 0.
  EXPECT_FALSE(r.options.seconds);
  EXPECT_TRUE(r.options.data_dir.empty());  // the run fills in the current directory
  EXPECT_FALSE(r.options.headless);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    // Looked for anywhere in the error, so a short fragment such as "not '-3'" pins just the
    // quoted value.
    const char* message;
  };
  // The bad --every values come with --png so that the value is the one thing wrong; "--every 2"
  // alone has a good value and fails for want of stills.
  const Case cases[] = {
      {{"--vidoe", "x"}, "unknown option '--vidoe'"},
      {{"-h"}, "unexpected argument '-h'"},
      {{"file.y4m"}, "unexpected argument 'file.y4m'"},
      {{"--video"}, "option --video needs a value"},
      {{"--video="}, "option --video needs a value"},
      {{"--headless=1"}, "option --headless takes no value"},
      {{"--png", "d", "--every", "0"}, "option --every needs a whole number of frames from 1 up, not '0'"},
      {{"--png", "d", "--every", "-3"}, "not '-3'"},
      {{"--png", "d", "--every", "2x"}, "not '2x'"},
      {{"--every", "2"}, "option --every needs --png or --canvas"},
      {{"--seconds", "0"},
       "option --seconds takes a decimal number of seconds from 0.000000000001 to 18000000 (e.g. 2.5), not '0'"},
      {{"--seconds", "18000001"}, "from 0.000000000001 to 18000000 (e.g. 2.5), not '18000001'"},
      {{"--seconds", "1e-13"}, "from 0.000000000001 to 18000000 (e.g. 2.5), not '1e-13'"},
      {{"--seconds", "0.0000000000001"}, "from 0.000000000001 to 18000000 (e.g. 2.5), not '0.0000000000001'"},
      {{"--seconds", "-1"}, "not '-1'"},
      {{"--seconds", "1e3"}, "not '1e3'"},
      {{"--seconds", "."}, "not '.'"},
      {{"--seconds", "nan"}, "not 'nan'"},
  };
  for (const Case& c : cases) {
    ParseResult r = parse_options(c.args);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << "args[0]=" << c.args[0] << " error: " << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

TEST(Options, SecondsAreExactPicoseconds) {
  struct Case {
    const char* text;
    std::optional<pc::Picos> picos;
  };
  // Whole seconds count 10^12 each and the decimals fill twelve places: 17.016666666666 is 17 *
  // 10^12 + 16'666'666'666. The largest accepted value, 1.8 * 10^19, fits an unsigned 64-bit
  // number but not a signed one.
  const Case cases[] = {
      {"1", 1'000'000'000'000ull},
      {"0.5", 500'000'000'000ull},
      {".25", 250'000'000'000ull},
      {"3.", 3'000'000'000'000ull},
      {"0.000000000001", 1ull},        // one picosecond, the finest step
      {"0.0000000000001", std::nullopt},  // finer than the clock
      {"2.50000000000000", 2'500'000'000'000ull},  // zeros past the twelfth decimal change nothing
      {"17.016666666666", 17'016'666'666'666ull},
      {"18000000", 18'000'000'000'000'000'000ull},
      {"18000001", std::nullopt},  // beyond what the clock arithmetic takes
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {" 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_seconds(c.text), c.picos) << c.text;
}

TEST(Options, HelpNamesEveryOption) {
  std::string text = usage("showone");
  for (const char* option : {"--video", "--audio", "--png", "--canvas", "--every", "--seconds", "--trace", "--data",
                             "--headless", "--help"})
    EXPECT_NE(text.find(option), std::string::npos) << option;
  // Searching backwards from position 0 can match at the very start alone, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("Usage: showone", 0), 0u);
}

}  // namespace
}  // namespace host
