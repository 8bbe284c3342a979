#pragma once
#include <cstdint>
#include <cstring>

// The texels along a straight line through a texture: texel i lies at
// first + i * step of each of the line's positions (wrapping at 32 bits, as
// the machine's registers do), and its byte is the one a part's address
// formula names for those positions.
//
// The formula is written once, for any type of position: the walk applies
// it to four positions side by side (the compiler's vector extension, one
// machine register where the target has them), then reads the bytes.
namespace texel_walk {

using Lanes = std::uint32_t __attribute__((vector_size(16)));

inline constexpr int kMostTexels = 256;

// One position along the line, four texels at a time.
class Walk {
 public:
  Walk(std::uint32_t first, std::uint32_t step) : lanes_(first + Lanes{0, 1, 2, 3} * step), four_steps_(Lanes{} + 4 * step) {}
  // The positions of the next four texels.
  Lanes next_four() {
    const Lanes now = lanes_;
    lanes_ += four_steps_;
    return now;
  }

 private:
  Lanes lanes_;
  Lanes four_steps_;
};

// texels[i] = texel(address(p(i)...)) for i from 0 to n - 1 (n at most
// kMostTexels), p(i) being texel i's place in each walk. address() takes and
// gives Lanes (an address below 10000h in each lane); texel(a) reads the
// byte at address a.
template <class Address, class Texel, class... Walks>
void read_texels(std::uint8_t* texels, int n, Address address, Texel texel, Walks... walks) {
  std::uint32_t at[kMostTexels];
  for (int i = 0; i < n; i += 4) {
    const Lanes a = address(walks.next_four()...);
    std::memcpy(&at[i], &a, sizeof a);
  }
#pragma GCC unroll 4  // the loop costs as much as a read
  for (int i = 0; i < n; ++i) texels[i] = texel(at[i]);
}

}  // namespace texel_walk
