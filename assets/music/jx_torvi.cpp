#include "music/songs.h"

#include "music/bank.h"
#include "music/phrase.h"
#include "music/timeline.h"

namespace music {

s3m::Module jx_torvi() {
  Bank bank;
  Timeline tl(4);
  return tl.build("jx_torvi", 6, 125, bank.samples());
}

}  // namespace music
