/*
 * Finds the edges of the vertical retrace by polling its status bit: each edge is two level waits
 * in a row, in opposite orders.
 */
#include "frame/vga/retrace.h"

#include "frame/vga/ports.h"

namespace frame::vga {

void wait_while_retrace(pc::Machine& m) { m.wait_port(port::kInputStatus1, port::kRetraceBit, 0); }

void wait_while_no_retrace(pc::Machine& m) {
  m.wait_port(port::kInputStatus1, port::kRetraceBit, port::kRetraceBit);
}

void wait_retrace_start(pc::Machine& m) {
  wait_while_retrace(m);
  wait_while_no_retrace(m);
}

void wait_retrace_end(pc::Machine& m) {
  wait_while_no_retrace(m);
  wait_while_retrace(m);
}

}  // namespace frame::vga
