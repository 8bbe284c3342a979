/*
 * Keeps outputs in the order they were added and finds them by linear search; add rejects repeated
 * names, so a lookup has one match at most.
 */
#include "gen/registry.h"

#include <stdexcept>

namespace assets {

void Registry::add(std::string file_name, std::function<std::vector<uint8_t>()> make) {
  if (find(file_name)) throw std::logic_error("asset registered twice: " + file_name);
  outputs_.push_back({std::move(file_name), std::move(make)});
}

const Output* Registry::find(const std::string& file_name) const {
  for (const Output& o : outputs_)
    if (o.file_name == file_name) return &o;
  return nullptr;
}

}  // namespace assets
