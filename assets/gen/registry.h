// Every file that the asset generator writes, by name. A generator module
// (music, pictures, textures ...) adds its outputs in `add_all_outputs`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assets {

struct Output {
  std::string file_name;  // as the programs open it, e.g. "vek2.s3m"
  std::function<std::vector<uint8_t>()> make;
};

class Registry {
 public:
  void add(std::string file_name, std::function<std::vector<uint8_t>()> make);
  const std::vector<Output>& outputs() const { return outputs_; }
  const Output* find(const std::string& file_name) const;

 private:
  std::vector<Output> outputs_;
};

// The registry with every generator module's outputs.
Registry all_outputs();

}  // namespace assets
