#include "music/songs.h"

#include "music/bank.h"
#include "music/phrase.h"
#include "music/timeline.h"

namespace music {

s3m::Module kumbro() {
  Bank bank;
  Timeline tl(4);
  return tl.build("kumbro", 6, 125, bank.samples());
}

}  // namespace music
