#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "gen/registry.h"

namespace {

TEST(Registry, ListsExactlyTheFilesTheBuildExpects) {
  // The build's custom command names its outputs; a file the generator makes
  // but the build does not list would never be refreshed, and a listed file
  // the generator does not make would fail every build.
  std::set<std::string> expected;
  std::stringstream list(DEMO_ASSET_FILES);
  for (std::string name; std::getline(list, name, ',');) expected.insert(name);
  std::set<std::string> registered;
  const assets::Registry registry = assets::all_outputs();
  for (const auto& o : registry.outputs()) registered.insert(o.file_name);
  EXPECT_EQ(registered, expected);
}

TEST(Registry, RefusesADuplicateName) {
  assets::Registry r;
  r.add("a.bin", [] { return std::vector<uint8_t>{1}; });
  EXPECT_THROW(r.add("a.bin", [] { return std::vector<uint8_t>{2}; }), std::logic_error);
  ASSERT_NE(r.find("a.bin"), nullptr);
  EXPECT_EQ(r.find("b.bin"), nullptr);
}

}  // namespace
