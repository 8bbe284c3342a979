/*
 * Each method issues one DOS request. Where a result is wanted, a set carry flag means failure;
 * otherwise AX holds the handle, byte count or segment. The outcome of close and free is dropped.
 */
#include "player/dos_calls.h"

#include "platform/dos/dos_requests.h"

namespace player {

namespace dos = pc::dos_requests;

std::optional<std::uint16_t> DosCalls::open(pc::FarPtr name) {
  const pc::Regs r = dos::open(machine_, name, machine_.cpu());
  if (r.carry()) return std::nullopt;
  return r.ax();
}

std::uint16_t DosCalls::read(std::uint16_t handle, std::uint16_t count, std::uint16_t segment,
                             std::uint16_t offset) {
  // FarPtr takes the offset first, the reverse of this parameter list.
  const pc::Regs r = dos::read(machine_, handle, count, pc::FarPtr{offset, segment}, machine_.cpu());
  // An error thus looks the same as the end of the file.
  if (r.carry()) return 0;
  return r.ax() < count ? r.ax() : count;
}

bool DosCalls::seek(std::uint16_t handle, std::uint32_t position) {
  return !dos::seek(machine_, handle, position, machine_.cpu()).carry();
}

void DosCalls::close(std::uint16_t handle) { dos::close(machine_, handle, machine_.cpu()); }

std::optional<std::uint16_t> DosCalls::allocate(std::uint16_t paragraphs) {
  const pc::Regs r = dos::allocate(machine_, paragraphs, machine_.cpu());
  // On failure AX holds an error code, not a segment.
  if (r.carry()) return std::nullopt;
  return r.ax();
}

void DosCalls::free(std::uint16_t segment) { dos::free(machine_, segment, machine_.cpu()); }

}  // namespace player
