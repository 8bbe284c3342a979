// How a program asks DOS for something (interrupt 21h), seen from the program.
//
// Each request starts from the registers `regs` the caller hands in (fresh
// ones, all zero, unless it passes its own, e.g. a copy of the main flow's),
// clears carry, sets the registers DOS reads for that function and raises
// int 21h. Only AH is set for a function that has no sub-function (AL keeps
// what `regs` holds); AX as a whole where AL is part of the request (the
// access mode, the seek method, the return code). The registers come back as
// DOS left them: carry set means DOS refused, with the error code in AX.
#pragma once
#include <cstdint>

#include "platform/core/far_pointer.h"
#include "platform/core/machine.h"
#include "platform/core/regs.h"

namespace pc::dos_requests {

// 09h: print the "$"-terminated string at `text` (DS:DX).
Regs print(Machine& m, FarPtr text, Regs regs = {});
// 3Dh, access mode 0 (read): open the file named by the ASCIIZ string at
// `name` (DS:DX); the handle in AX.
Regs open(Machine& m, FarPtr name, Regs regs = {});
// 3Eh: close `handle` (BX).
Regs close(Machine& m, std::uint16_t handle, Regs regs = {});
// 3Fh: read up to `count` (CX) bytes of `handle` (BX) into `buffer` (DS:DX);
// the count read in AX.
Regs read(Machine& m, std::uint16_t handle, std::uint16_t count, FarPtr buffer, Regs regs = {});
// 42h, method 0: move `handle` (BX) to `position` from the start of the file
// (CX high word, DX low word).
Regs seek(Machine& m, std::uint16_t handle, std::uint32_t position, Regs regs = {});
// 48h: a block of `paragraphs` (BX); its segment in AX.
Regs allocate(Machine& m, std::uint16_t paragraphs, Regs regs = {});
// 49h: free the block at `segment` (ES).
Regs free(Machine& m, std::uint16_t segment, Regs regs = {});
// 4Ah: resize the block at `segment` (ES) to `paragraphs` (BX).
Regs resize(Machine& m, std::uint16_t segment, std::uint16_t paragraphs, Regs regs = {});
// 4Ch: end the program with return code `code` (AL). DOS does not come back
// (ProgramExit); should it, the registers are returned as for the others.
Regs exit(Machine& m, std::uint8_t code, Regs regs = {});

}  // namespace pc::dos_requests
