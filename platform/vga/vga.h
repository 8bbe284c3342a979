#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/machine.h"
#include "platform/vga/crt_timing.h"
#include "platform/vga/dac.h"
#include "platform/vga/frame_image.h"
#include "platform/vga/registers.h"

namespace pc {

static_assert(std::endian::native == std::endian::little, "video memory is kept as little-endian plane words");

// The VGA: its registers, four 64 KB planes with the CPU's read and write
// paths, and a scan-out driven by the registers. Each scan line shows the
// registers and memory as they were when the beam reached it, and once a
// frame's visible lines are done the frame goes to the FrameSink.
//
// The beam is not stepped line by line as time passes. The card catches up
// with the clock whenever something could change what a line not yet scanned
// shows (a write to a port, the DAC or video memory) or asks where the beam is
// (a status read, a polling wait): it runs the beam from where it stood up to
// that moment with the registers as they were meanwhile, drawing the lines on
// the way when a sink takes the frame. Its one event is the moment a frame is
// due to the sink (or begins), so frames arrive at the same moments as if each
// line were scanned in its own time; with no sink it has none.
//
// The card itself powers up with every register zero and the beam at the
// first line of frame 1 at time 0; the video BIOS's power-on self test
// (VideoBios) sets mode 03h before any time passes.
class Vga : public IoDevice, public MemoryDevice, public Scheduled {
 public:
  static constexpr int kPlaneSize = 0x10000;

  explicit Vga(Machine& machine);
  ~Vga() override;
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  void set_frame_sink(FrameSink* sink);
  // With tracing on, every register write goes to the machine's trace as
  // "vga <file> <index> <value> line <scan line> t <seconds>". A write to a
  // register the card does not have is always reported, once.
  void set_register_trace(bool on) { trace_registers_ = on; }

  // --- ports (vga_ports.cpp) ---
  std::uint8_t in8(std::uint16_t port) override;
  void out8(std::uint16_t port, std::uint8_t value) override;
  bool out16(std::uint16_t port, std::uint16_t value) override;

  // --- the CPU's view of video memory: reads (vga_memory.cpp), stores (vga_stores.cpp) ---
  // Offsets into the window the graphics controller chooses.
  std::uint8_t mem_read8(std::uint32_t offset) override;
  void mem_write8(std::uint32_t offset, std::uint8_t value) override;
  void mem_fill32(std::uint32_t offset, std::uint32_t value, std::uint32_t count) override;
  void mem_store(const StoreStretch& stretch) override;
  // The lines up to now drawn, before a store at or after the horizon.
  void bring_up_to_date() override { catch_up(machine_.now()); }
  // Plain stores (write mode 0 without rotation, logic, set/reset or bit
  // mask, chain-4 or unchained) take the fast way of their layout into the
  // planes (on, as from power-on) or the card's whole write path like every
  // other store (off: for tests that hold the two against each other).
  void use_fast_stores(bool on) {
    fast_stores_ = on;
    update_write_path();
  }

  // --- beam, timing and input status (vga_beam.cpp) ---
  Picos next_event() const override { return event_time_; }
  void run_event(Picos now) override;
  Picos when_port_matches(std::uint16_t port, std::uint8_t mask, std::uint8_t value, Picos from) override;

  // --- direct views for the BIOS, tests and tools: no emulated time, no latches ---
  const vga::Sequencer& sequencer() const { return seq_; }
  const vga::Crtc& crtc() const { return crtc_; }
  const vga::GraphicsController& graphics() const { return gc_; }
  const vga::AttributeController& attribute() const { return attr_; }
  const vga::MiscOutput& misc() const { return misc_; }
  const vga::Dac& dac() const { return dac_; }
  std::uint8_t plane_byte(int plane, std::uint16_t offset) const { return vram_[offset * 4u + (plane & 3)]; }
  void set_plane_byte(int plane, std::uint16_t offset, std::uint8_t v) {
    catch_up_before_store();
    vram_[offset * 4u + (plane & 3)] = v;
    ++vram_generation_;
  }
  void clear_planes() {
    catch_up_before_store();
    std::fill(vram_.begin(), vram_.end(), std::uint8_t{0});
    ++vram_generation_;
  }
  std::uint32_t latches() const { return latch_; }

  // The timing the registers give (kept up to date as they are written).
  const vga::HorizontalTiming& horizontal_timing() const { return ht_; }
  const vga::VerticalTiming& vertical_timing() const { return vt_; }
  // The length of a frame with the registers as they are now.
  Picos frame_period() const;
  // Where the beam is now (these catch the beam up with the clock).
  int current_line() { return beam_now().line; }
  Picos line_start() {
    beam_now();
    return line_start_;
  }
  Picos next_line_start() {
    beam_now();
    return line_end_;
  }
  bool in_vertical_retrace() { return beam_now().retrace; }
  bool in_vertical_blank() { return beam_now().blank; }
  std::uint16_t latched_start_address() {
    beam_now();
    return latched_start_;
  }
  std::uint64_t frames_completed() const { return frames_emitted_; }

 private:
  // vga_ports.cpp
  // out16() for everything but the map mask (kept out of line, so that the
  // map mask's path stays a few instructions).
  [[gnu::noinline]] bool write_index_and_data(std::uint16_t port, std::uint16_t value);
  void write_sequencer(std::uint8_t index, std::uint8_t v);
  void write_crtc(std::uint8_t index, std::uint8_t v);
  void write_graphics(std::uint8_t index, std::uint8_t v);
  void write_attribute(std::uint8_t v);
  std::uint8_t read_input_status();
  bool is_crtc_port(std::uint16_t port) const;
  void registers_changed();
  void update_write_path();
  void update_store_planes();  // after a change of the map mask alone
  void timing_changed();  // after a write to the CRTC, the clocking mode or misc
  void trace_write(const char* file, int index, std::uint8_t v) {
    if (trace_registers_) trace_line("", file, index, v);
  }
  void trace_line(const char* what, const char* file, int index, std::uint8_t v);
  void report_unknown(const char* file, int index, std::uint8_t v);

  // vga_memory.cpp
  // Graphics 06h bits 3-2 choose the CPU's window: 00 A0000h 128 KB,
  // 01 A0000h 64 KB, 10 B0000h 32 KB, 11 B8000h 32 KB.
  static constexpr std::uint32_t kWindowBase[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
  static constexpr std::uint32_t kWindowSize[4] = {0x20000, 0x10000, 0x8000, 0x8000};

  // vga_stores.cpp
  std::uint32_t write_data(std::uint8_t value) const;
  // A CPU byte at window offset `offset` (below 10000h) through the card's
  // whole write path: addressing, map mask, write mode and latches.
  void write_through_card(std::uint32_t offset, std::uint8_t value);
  // How a store enters the planes, decided whenever the write path or the
  // map mask changes: a plain store in chain-4 or unchained addressing goes
  // straight to its bytes of the planes; any other goes through the card.
  enum class WriteLayout : std::uint8_t {
    card,         // write_through_card()
    chain4,       // byte o at plane o & 3, plane offset o & ~3, every plane on
    chain4_some,  // the same for the planes of `mask` only (one bit each)
    one_plane,    // unchained, one plane on: `plane`
    all_planes,   // unchained, the byte in every plane
    some_planes,  // unchained, the byte in the planes whose bytes `mask` has
    no_plane,     // unchained, no plane on: stores change nothing
  };
  // Unchained, `mask` has FFh in the byte of each plane a store reaches
  // whatever the layout; chain-4, a bit for each.
  struct StoreWay {
    WriteLayout layout = WriteLayout::card;
    std::uint8_t plane = 0;
    std::uint32_t mask = 0;
  };
  // Each(put) with put(o, v) storing v as the CPU byte at window offset o
  // (below 10000h) the way the layout stores it; kLoop: `each` stores in a
  // loop (the card's way then runs in a call of its own).
  template <bool kLoop, class Each>
  [[gnu::always_inline]] inline void with_layout(Each each);
  template <class Each>
  [[gnu::noinline]] void through_card(Each each);
  std::uint32_t load_word(std::uint32_t plane_offset) const {
    std::uint32_t w;
    std::memcpy(&w, &vram_[(plane_offset & 0xFFFF) * 4u], 4);
    return w;
  }
  void store_word(std::uint32_t plane_offset, std::uint32_t w) {
    std::memcpy(&vram_[(plane_offset & 0xFFFF) * 4u], &w, 4);
  }

  // vga_beam.cpp
  // Runs the beam over every line that starts at or before t.
  void catch_up(Picos t) {
    if (powered_on_ && line_end_ <= t) run_beam_to(t);
  }
  // Before a store into the planes: the lines that were to show the planes
  // as they were up to now are drawn first.
  void catch_up_before_store() {
    Picos now = machine_.now();
    if (now >= store_horizon()) catch_up(now);
  }
  const vga::VerticalState& beam_now() {
    catch_up(machine_.now());
    return beam_;
  }
  void run_beam_to(Picos t);
  void skip_quiet_lines(Picos t);
  void start_line(Picos at);
  // After the beam moved or the timing or the sink changed: when the next
  // frame is due and from when on a store must wait for lines to be drawn.
  void plan_ahead();
  // When line `target` of the beam's frame (a line after the current one) starts.
  Picos start_of_line(int target);
  std::uint8_t status_bits(const vga::VerticalState& s, const vga::VerticalTiming& vt, bool past_display) const;

  // scan_out.cpp
  void begin_frame(Picos at);
  bool drawing_lines() const { return drawing_ && !frame_done_; }
  struct KeptLine;
  void draw_line(int y);
  void draw_fill(int y, std::uint32_t rgb);
  void copy_line_above(int y);
  // Whether the line's inputs are those kept for it (scratch_inputs_' first
  // `size` words, or the graphics line's header and fetched words); if not,
  // they are kept from now on.
  bool keep_inputs(KeptLine& line, std::uint32_t* kept, std::size_t size);
  bool keep_graphics_inputs(KeptLine& line, std::uint32_t* kept, int pixels, int chars);
  void end_of_line();
  void emit_frame();
  void forget_lines();
  std::uint32_t memory_address(std::uint32_t counter) const;
  void fetch_words(std::uint32_t* out, int chars) const;
  // Writes a text line's inputs to `in`, returns how many words they are.
  std::size_t text_inputs(std::uint32_t* in, int pixels, int chars, int dots) const;
  void draw_from(const std::uint32_t* in, std::uint8_t* out, int pixels);
  void draw_256(std::uint8_t* out, int pixels, int chars, const std::uint32_t* words, std::uint32_t tail);
  void draw_planar(std::uint8_t* out, int pixels, int chars, const std::uint32_t* colours,
                   const std::uint32_t* words, std::uint32_t tail);
  // `flags`: dots per character | line graphics << 8 | blink << 9.
  void draw_text(std::uint8_t* out, int pixels, int chars, std::uint32_t flags, const std::uint32_t* colours,
                 const std::uint32_t* cells, std::uint32_t tail);
  void fill_line(std::uint8_t* out, int pixels, std::uint32_t rgb);

  Machine& machine_;
  FrameSink* sink_ = nullptr;

  vga::Sequencer seq_;
  vga::Crtc crtc_;
  vga::GraphicsController gc_;
  vga::AttributeController attr_;
  vga::MiscOutput misc_;
  vga::Dac dac_;
  vga::HorizontalTiming ht_;
  vga::VerticalTiming vt_;
  std::uint8_t feature_control_ = 0;
  bool trace_registers_ = false;
  std::vector<std::uint32_t> unknown_reported_;

  // Planes 0-3 interleaved: byte 4 * offset + plane, so one 32-bit word holds
  // what the four planes have at an offset (plane 0 in the low byte).
  // (On the heap: a machine on a thread's stack stays small.)
  std::vector<std::uint8_t> vram_ = std::vector<std::uint8_t>(4 * kPlaneSize);
  std::uint32_t latch_ = 0;
  bool simple_write_ = true;  // write mode 0 without rotate, logic, set/reset or bit mask
  bool fast_stores_ = true;
  // Which table of store ways the map mask picks from: 0 the card's, 1
  // chain-4, 2 unchained.
  int plain_addressing_ = 0;
  StoreWay store_way_;
  std::uint64_t vram_generation_ = 0;
  std::uint64_t register_generation_ = 0;

  // The beam: the line it is on (the last line start caught up with).
  bool powered_on_ = false;  // the first line starts at the first event
  Picos event_time_ = 0;     // the first event starts the first line at time 0
  vga::VerticalState beam_{-1, false, false};  // line -1: before the first line
  vga::LineClock line_clock_;
  Picos line_start_ = 0;
  Picos line_end_ = 0;
  Picos display_end_time_ = 0;  // horizontal display end within the current line
  std::uint64_t timing_generation_ = 0;  // counts the changes of ht_ and vt_
  struct LineStartCache {
    std::uint64_t frame = 0;  // frame_.number of the beam's frame
    int line = -1;
    std::uint64_t timing = 0;
    Picos at = 0;
  } line_start_cache_[2];  // the frame's end and the frame's wrap
  int line_start_cache_next_ = 0;
  // The display end's offset within a line, for the two line lengths the
  // clock's fraction gives (a line one picosecond longer now and then).
  struct {
    int display_chars = -1, total_chars = -1;
    Picos period[2] = {0, 0};
    Picos offset[2] = {0, 0};
    int next = 0;  // the entry a third length replaces
  } display_end_cache_;
  std::uint16_t latched_start_ = 0;
  std::uint16_t row_address_ = 0;
  int row_scan_ = 0;
  bool repeat_phase_ = false;  // double scan: the first of a pair of lines

  // The frame being drawn.
  FrameImage frame_;
  bool drawing_ = false;  // the frame goes to a sink
  bool pixels_ = false;   // ... which takes its pixels: its lines are drawn
  int frame_lines_ = 0;
  bool frame_done_ = true;
  std::uint64_t frames_emitted_ = 0;
  struct LineKey {
    // The row address in the low 32 bits, the row scan above (one word, so
    // that it is compared as it was built, in a register).
    std::uint64_t row = ~std::uint64_t{0};
    std::uint64_t vram_generation = 0;
    std::uint64_t register_generation = 0;
    bool valid = false;
    static std::uint64_t row_of(std::uint32_t address, int scan) {
      return address | std::uint64_t{static_cast<std::uint32_t>(scan)} << 32;
    }
    // A valid key taken at the same row with no store or register write since.
    bool matches(const LineKey& k) const {
      return valid && row == k.row && vram_generation == k.vram_generation &&
             register_generation == k.register_generation;
    }
  } last_line_;
  // What each line of the frame buffer was drawn from (see draw_line()): a
  // line whose inputs are those it had in the frame before keeps its pixels.
  // Line y's inputs are the first `size` words at y * input_capacity_ in
  // kept_inputs_; `checked` is the row and generations they were last
  // looked at for.
  struct KeptLine {
    LineKey checked;
    std::uint32_t size = 0;
  };
  std::vector<KeptLine> kept_lines_;
  std::vector<std::uint32_t> kept_inputs_;
  std::size_t input_capacity_ = 0;
  std::vector<std::uint32_t> scratch_inputs_;  // input_capacity_ words
  bool line_above_kept_ = false;  // the line above holds what it held in the frame before
  bool picture_changed_ = true;   // a line was drawn since the last frame went out
  std::uint64_t last_content_id_ = 0;  // the last picture or line id given out
  // Sixteen-colour lines: RGB of two pixels for each byte of two 4-bit values, for these colours.
  std::array<std::uint32_t, 16> pair_colours_{};
  std::array<std::uint64_t, 256> pair_rgb_{};
  bool pair_table_valid_ = false;
};

}  // namespace pc
