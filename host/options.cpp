/*
 * Turns the command line into an Options record or an error message, and builds the help text.
 * parse_options walks the arguments once, left to right, storing each value as it is read and
 * stopping at the first error. Numbers go through parse_count and parse_seconds, which accept
 * plain decimal digits only, with no sign, space or exponent. Rules that involve two options are
 * checked after the walk.
 */
#include "host/options.h"

#include <limits>
#include <utility>

namespace host {
namespace {

// Leaves out untouched on failure, so a default held there survives a bad number.
bool parse_count(const std::string& text, std::uint64_t& out) {
  // Eighteen digits stay below 10^18, so the multiplication below cannot overflow 64 bits.
  if (text.empty() || text.size() > 18) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  out = v;
  return true;
}

}  // namespace

// Works in integers throughout, so a decimal fraction is converted exactly, without floating-point
// rounding.
std::optional<pc::Picos> parse_seconds(const std::string& text) {
  std::size_t dot = text.find('.');
  // Without a dot, find returns npos and substr takes the whole text.
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  // Refuses "" and "."; one side may be missing, so "5." and ".5" both pass.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  while (fraction.size() > 12 && fraction.back() == '0') fraction.pop_back();
  // Twelve decimals reach one picosecond; a nonzero digit beyond that is refused rather than
  // rounded away.
  if (fraction.size() > 12) return std::nullopt;
  // parse_count sees only the whole part, so the fraction's digits are checked here; a second dot
  // ends up in the fraction and fails too.
  for (char c : whole + fraction)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t seconds = 0;
  if (!whole.empty() && !parse_count(whole, seconds)) return std::nullopt;
  // At most about 213 days: keeps every later product within 64 bits.
  if (seconds > 18'000'000) return std::nullopt;
  pc::Picos picos = seconds * pc::kPicosPerSecond;
  pc::Picos unit = pc::kPicosPerSecond;
  // Each digit is worth a tenth of the one before: "2.5" starts at 2 * 10^12 and adds 5 * 10^11.
  for (char c : fraction) {
    unit /= 10;
    picos += static_cast<pc::Picos>(c - '0') * unit;
  }
  return picos;
}

ParseResult parse_options(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  bool every_given = false;
  // The returned result still holds the options read before the error, so error has to be looked
  // at first.
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inline_value;
    // A lone "--" passes this test and is then refused as an unknown option; "-h" is refused here.
    if (arg.rfind("--", 0) == 0) {
      std::size_t eq = arg.find('=');
      // Splits at the first equals sign only, so "--png=a=b" keeps "a=b" as its value.
      if (eq != std::string::npos) {
        inline_value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    } else {
      return fail("unexpected argument '" + arg + "' (see --help)");
    }

    // Parsing goes on after --help, so a later bad argument still gives an error.
    if (arg == "--help" || arg == "--headless") {
      if (inline_value) return fail("option " + arg + " takes no value");
      (arg == "--help" ? o.help : o.headless) = true;
      continue;
    }

    // Tested before a value is taken, so an unknown option is reported as such even when it comes
    // last. A new option with a value needs its name here and a branch below.
    bool takes_value = arg == "--video" || arg == "--audio" || arg == "--png" || arg == "--canvas" ||
                       arg == "--every" || arg == "--seconds" || arg == "--trace" || arg == "--data";
    if (!takes_value) return fail("unknown option '" + arg + "' (see --help)");
    std::string value;
    if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like: "--video --headless" names the file
      // "--headless". A repeated option overwrites its earlier value.
      value = args[++i];
    } else {
      return fail("option " + arg + " needs a value");
    }
    // Catches "--video=" as well as an empty argument.
    if (value.empty()) return fail("option " + arg + " needs a value");

    if (arg == "--video") {
      o.video = value;
    } else if (arg == "--audio") {
      o.audio = value;
    } else if (arg == "--png") {
      o.png_dir = value;
    } else if (arg == "--canvas") {
      o.canvas_dir = value;
    } else if (arg == "--trace") {
      o.trace = value;
    } else if (arg == "--data") {
      o.data_dir = value;
    } else if (arg == "--every") {
      if (!parse_count(value, o.every) || o.every == 0)
        return fail("option --every needs a whole number of frames from 1 up, not '" + value + "'");
      every_given = true;
    } else if (arg == "--seconds") {
      // Zero parses correctly but is refused below along with malformed text.
      o.seconds = parse_seconds(value);
      if (!o.seconds || *o.seconds == 0)
        return fail("option --seconds takes a decimal number of seconds from 0.000000000001 to 18000000 (e.g. 2.5), "
                    "not '" + value + "'");
    }
  }
  // Checked after the loop so that --every may come before or after the option it depends on;
  // every_given tells an explicit --every 1 from the default.
  if (every_given && o.png_dir.empty() && o.canvas_dir.empty())
    return fail("option --every needs --png or --canvas");
  return result;
}

// Written by hand, so a change to the options or limits above has to be repeated in this text.
std::string usage(const std::string& program) {
  return "Usage: " + program + " [options]\n"
         "Runs " + program + " on the emulated PC: in a window when a display is available,\n"
         "otherwise (or with --headless) as fast as possible into the files asked for.\n"
         "\n"
         "Options:\n"
         "  --data DIR       folder that serves as DOS's current directory (default: the current directory)\n"
         "  --headless       never open a window\n"
         "  --seconds S      stop after S seconds of show time (e.g. 2.5)\n"
         "  --video FILE     write a YUV4MPEG2 video: 640x480 canvas, 60 frames per second\n"
         "  --audio FILE     write a WAV file: 16-bit stereo, 44,100 Hz, in sync with --video\n"
         "  --png DIR        write PNG stills of displayed frames at their own size (frame_NNNNNN.png)\n"
         "  --canvas DIR     write PNG stills of the 640x480 canvas as shown (canvas_NNNNNN.png);\n"
         "                   in the window they are read back from the window itself\n"
         "  --every N        stills of every Nth displayed frame: N, 2N, 3N, ... (default 1)\n"
         "  --trace FILE     write one line per displayed frame, 'frame N T WxH R S C', and the\n"
         "                   programs' own event lines, in time order\n"
         "  --help           show this text\n"
         "\n"
         "In the window, Alt+Enter or F11 toggles the full screen; Escape or closing the window\n"
         "ends the run; Ctrl-C ends any run.\n"
         "Output files are complete whenever the run ends. --video and --audio may be pipes\n"
         "(e.g. named pipes read by an encoder); a WAV into a pipe gives its sizes as unknown.\n"
         "\n"
         "Exit status: the program's DOS return code; 1 when an output file cannot be written or\n"
         "the data folder is missing or cannot be read (or a pipe's reader went away); 2 for a bad\n"
         "command line; 3 when the emulated program faults; 130, 143 or 129 after Ctrl-C, SIGTERM\n"
         "or SIGHUP (a signal ignored when the program starts, as under nohup, stays ignored).\n";
}

}  // namespace host
