#include "platform/dos/data_folder.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace pc {

namespace {
constexpr int kMaxLinks = 40;  // a longer chain is taken for a loop, as the host's own lookups do

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}
}  // namespace

bool DataFolder::is_plain_name(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> DataFolder::find(std::string_view name) const {
  if (!is_plain_name(name)) return std::nullopt;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder_, ec), end;
  std::optional<std::string> best;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (!same_ignoring_case(entry, name)) continue;
    if (entry == name) return it->path();
    if (!best || entry < *best) best = entry;
  }
  if (!best) return std::nullopt;
  return folder_ / *best;
}

std::optional<std::filesystem::path> DataFolder::inside(const std::filesystem::path& entry) const {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder_, ec);
  if (ec) return std::nullopt;
  // The links one after the other, so that a dangling one is judged by where
  // it points; then the path with every link on its way resolved.
  std::filesystem::path target = entry;
  for (int hops = 0; std::filesystem::is_symlink(target, ec); ++hops) {
    if (hops == kMaxLinks) return std::nullopt;
    std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return std::nullopt;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  target = std::filesystem::weakly_canonical(target, ec);
  if (ec) return std::nullopt;
  // Inside: the folder's own path, then at least one more component.
  auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  if (r != root.end() || t == target.end()) return std::nullopt;
  return target;
}

}  // namespace pc
