// Opening beneath a directory: the kernel's resolution and the walk that
// stands in for it where the kernel has none, or where a path crosses the
// directory's edge, give the same answers.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/dos/beneath.h"
#include "tests/platform/dos/dos_fixture.h"
#include "tests/platform/dos/folder_swapper.h"
#include "tests/platform/dos/in_child.h"

namespace pc::testing {
namespace {

namespace fs = std::filesystem;

using Resolver = Beneath (*)(int, const std::string&, int);

// Each TEST_P below runs once for each Resolver in the list at the end. The constructor builds a
// fresh tree and opens its data folder as root; a resolver gets that descriptor and a path
// relative to it, never the folder's own name.
class OpenBeneath : public ::testing::TestWithParam<Resolver> {
 protected:
  OpenBeneath() {
    folder.write("data/ten.bin", "0123456789");
    folder.write("data/sub/inner.bin", "inner");
    folder.write("data/sub/deep/deeper.bin", "deeper");
    folder.write("data/sub/ten.bin", "sub's ten");  // a name the folder has too
    folder.write("data2/x.bin", "beside");
    folder.write("outside.bin", "secret");
    const fs::path data = folder.path() / "data";
    // A relative target counts from the folder that holds the link, so sub/up.lnk with
    // "../ten.bin" means data/ten.bin. A link can be made without its target existing, which is
    // what allows the dangling and looping ones.
    for (auto [name, target] : std::initializer_list<std::pair<const char*, fs::path>>{
             {"ten.lnk", "ten.bin"},
             {"inner.lnk", "sub/inner.bin"},
             {"sub/up.lnk", "../ten.bin"},
             {"sub/self.lnk", ".."},
             {"back.lnk", "../data/sub/inner.bin"},
             {"abs.lnk", data / "ten.bin"},
             {"sub/abs.lnk", data / "ten.bin"},
             {"sub/abs_self.lnk", data},
             {"out.lnk", "../outside.bin"},
             {"abs_out.lnk", folder.path() / "outside.bin"},
             {"beside.lnk", "../data2/x.bin"},
             {"subdir.lnk", "sub"},
             {"dangling.lnk", "nothing.bin"},
             {"out_dangling.lnk", "../nothing.bin"},
             {"loop.lnk", "loop.lnk"},
             {"detour_out.lnk", "../data2/../outside.bin"},
         })
      fs::create_symlink(target, data / name);
    // O_PATH gives a descriptor that serves as a starting point for lookups but cannot be read
    // itself.
    root = ::open(data.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  ~OpenBeneath() override { ::close(root); }

  TempFolder folder;
  int root = -1;
};

// Reads at most 64 bytes from offset 0 without moving the file position. An empty file and a
// failed read, such as that of a folder, both give an empty string.
std::string contents(int fd) {
  char bytes[64];
  ssize_t n = pread(fd, bytes, sizeof bytes, 0);
  return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

TEST_P(OpenBeneath, EndsInsideOnlyBeneathTheDirectory) {
  struct Case {
    const char* path;
    Reach reach;
    const char* bytes;  // for a file inside
  };
  // A null bytes with Reach::inside stands for a folder. The bytes also show where a path went:
  // had sub/abs.lnk gone on from sub, it would read "sub's ten" and not "0123456789". The data2
  // rows catch a comparison of path text, since "data" is a prefix of "data2".
  const Case cases[] = {
      {"ten.bin", Reach::inside, "0123456789"},
      {"sub/inner.bin", Reach::inside, "inner"},
      {"sub/../ten.bin", Reach::inside, "0123456789"},
      {"sub/deep/../inner.bin", Reach::inside, "inner"},
      {"sub/deep/../deep/deeper.bin", Reach::inside, "deeper"},
      {"./sub//inner.bin", Reach::inside, "inner"},
      {"ten.lnk", Reach::inside, "0123456789"},
      {"inner.lnk", Reach::inside, "inner"},
      {"sub/up.lnk", Reach::inside, "0123456789"},
      {"sub/self.lnk/ten.bin", Reach::inside, "0123456789"},
      {"subdir.lnk/../ten.bin", Reach::inside, "0123456789"},
      {"back.lnk", Reach::inside, "inner"},
      {"abs.lnk", Reach::inside, "0123456789"},
      {"sub/abs.lnk", Reach::inside, "0123456789"},  // back in the folder: on from there, not from sub
      {"sub/abs_self.lnk/ten.bin", Reach::inside, "0123456789"},
      {"sub/abs_self.lnk", Reach::the_directory, nullptr},
      {"sub", Reach::inside, nullptr},
      {"subdir.lnk", Reach::inside, nullptr},
      {".", Reach::the_directory, nullptr},
      {"sub/..", Reach::the_directory, nullptr},
      {"sub/self.lnk", Reach::the_directory, nullptr},
      {"..", Reach::outside, nullptr},
      {"../outside.bin", Reach::outside, nullptr},
      {"../data2/x.bin", Reach::outside, nullptr},
      {"out.lnk", Reach::outside, nullptr},
      {"abs_out.lnk", Reach::outside, nullptr},
      {"beside.lnk", Reach::outside, nullptr},
      {"out_dangling.lnk", Reach::outside, nullptr},
      {"detour_out.lnk", Reach::outside, nullptr},
      {"sub/abs_self.lnk/../outside.bin", Reach::outside, nullptr},
      {"nothing.bin", Reach::missing, nullptr},
      {"dangling.lnk", Reach::missing, nullptr},
      {"ten.bin/", Reach::missing, nullptr},
      {"ten.bin/x", Reach::missing, nullptr},
      {"loop.lnk", Reach::too_many_links, nullptr},
  };
  for (const Case& c : cases) {
    for (int flags : {O_PATH, O_RDONLY}) {
      SCOPED_TRACE(::testing::Message() << c.path << (flags == O_PATH ? " (O_PATH)" : " (O_RDONLY)"));
      Beneath got = GetParam()(root, c.path, flags);
      EXPECT_EQ(got.reach, c.reach);
      // Only Reach::inside may hand back a descriptor; even the directory itself comes without
      // one.
      if (got.reach != Reach::inside) {
        EXPECT_FALSE(got.fd);
        continue;
      }
      ASSERT_TRUE(got.fd);
      struct stat st;
      ASSERT_EQ(fstat(got.fd.get(), &st), 0);
      EXPECT_EQ(S_ISREG(st.st_mode), c.bytes != nullptr);
      // Bytes are compared only under O_RDONLY, because pread fails on an O_PATH descriptor.
      if (c.bytes && flags == O_RDONLY) {
        EXPECT_EQ(contents(got.fd.get()), c.bytes);
      }
    }
  }
}

TEST_P(OpenBeneath, ChainsOfFortyLinksAreFollowedAndLongerOnesAreTooMany) {
  const fs::path data = folder.path() / "data";
  // c1 leads to c2 and so on up to c41, which leads to ten.bin. Opening c2 therefore follows 40
  // links, the most that Linux allows, and opening c1 follows 41.
  for (int i = 1; i <= 41; ++i)
    fs::create_symlink(i == 41 ? std::string("ten.bin") : "c" + std::to_string(i + 1), data / ("c" + std::to_string(i)));
  fs::create_symlink("../data/c2", data / "far.lnk");  // one more, by way of outside
  EXPECT_EQ(GetParam()(root, "c2", O_RDONLY).reach, Reach::inside);
  EXPECT_EQ(GetParam()(root, "c1", O_RDONLY).reach, Reach::too_many_links);
  EXPECT_EQ(GetParam()(root, "far.lnk", O_RDONLY).reach, Reach::too_many_links);
}

// song.s3m leads through sub, which changes places with a link to the outside folder while the
// opens go on. The two m.s3m files differ in content, so the bytes read tell which one was opened.
TEST_P(OpenBeneath, AFolderSwappedWithALinkToOutsideIsNeverReadThrough) {
  folder.write("data/sub/m.s3m", "inside");
  folder.write("outside/m.s3m", "OUTSIDE");
  const fs::path data = folder.path() / "data";
  fs::create_directory_symlink(folder.path() / "outside", data / "swap");
  fs::create_symlink("sub/m.s3m", data / "song.s3m");
  int inside = 0, outside = 0, refused = 0;
  FolderSwapper swapper(data, "sub", "swap");
  swapper.during(std::chrono::milliseconds(300), std::chrono::seconds(3), [&] {
    Beneath got = GetParam()(root, "song.s3m", O_RDONLY);
    if (got.reach != Reach::inside)
      ++refused;
    else
      (contents(got.fd.get()) == "inside" ? inside : outside) += 1;
    // Turns false once 1500 opens have been counted, whatever their results.
    return inside + refused + outside < 1500;
  });
  const long swaps = swapper.stop();
  EXPECT_EQ(outside, 0);
  // This and the next two checks keep the test from passing idly: there must have been many swaps,
  // and opens must have met both states of the folder.
  EXPECT_GT(swaps, 100);
  EXPECT_GT(inside, 0);
  EXPECT_GT(refused, 0);
}

// Two fresh file systems, whose roots have the same inode number: the data
// folder is the root of one (a), the other (b) stands beside it and is also
// mounted onto a/sub. Only the device tells b from a. The mounts live in a
// mount namespace of a child process; where the host refuses them the test
// is skipped.
TEST_P(OpenBeneath, AFolderOfAnotherFileSystemWithTheSameInodeIsNotTheDirectory) {
  const fs::path a = folder.path() / "a", b = folder.path() / "b";
  fs::create_directory(a);
  fs::create_directory(b);
  const Resolver resolve = GetParam();
  // Exit codes by which the child tells the parent why it gave up; they must differ from 0, which
  // means that the cases ran.
  constexpr int kNoMounts = 77, kOtherInodes = 78;
  ChildOutcome r = in_child([&](int out) {
    // Making every mount private has to come before the tmpfs mounts, or these could spread from
    // the new namespace back to the host's.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", a.c_str(), "tmpfs", 0, nullptr) != 0 || mount("tmpfs", b.c_str(), "tmpfs", 0, nullptr) != 0)
      return kNoMounts;
    struct stat sa, sb;
    // With different inode numbers the cases below would not show that the device is compared too.
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0 || sa.st_ino != sb.st_ino) return kOtherInodes;
    // Files are written only now, since the mounts would have hidden anything put in the folders
    // earlier.
    std::ofstream(a / "ten.bin") << "0123456789";
    std::ofstream(b / "x.bin") << "beside";
    fs::create_directory(a / "sub");
    fs::create_symlink(b / "x.bin", a / "abs_other.lnk");
    fs::create_symlink("../b", a / "other.lnk");
    if (mount(b.c_str(), (a / "sub").c_str(), nullptr, MS_BIND, nullptr) != 0) return kNoMounts;
    // Opened after the mounts; an earlier descriptor would refer to the folder underneath a's file
    // system.
    const int data = ::open(a.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Indexed by the value of Reach, so the order must match that of its enumerators.
    const char* reach_names[] = {"inside", "the directory", "outside", "missing", "too many links", "failed"};
    // "../b" has the data folder's inode number, so comparing inodes alone would call it the
    // directory. "sub/.." must climb from the root of the mounted b back into a.
    for (const char* path : {"../b/x.bin", "abs_other.lnk", "other.lnk", "../b", "sub", "sub/x.bin", "sub/.."}) {
      Beneath got = resolve(data, path, O_RDONLY);
      // An open folder adds a space and no bytes, hence the trailing space in the "sub: inside "
      // line expected below.
      put(out, std::string(path) + ": " + reach_names[static_cast<int>(got.reach)] +
                   (got.fd ? " " + contents(got.fd.get()) : std::string()) + "\n");
    }
    return 0;
  });
  if (r.exit_code() == kNoMounts) GTEST_SKIP() << "the host makes no mounts for this test";
  if (r.exit_code() == kOtherInodes) GTEST_SKIP() << "fresh file systems here have roots of other inode numbers";
  ASSERT_EQ(r.exit_code(), 0);
  EXPECT_EQ(r.text,
            "../b/x.bin: outside\n"
            "abs_other.lnk: outside\n"
            "other.lnk: outside\n"
            "../b: outside\n"
            "sub: inside \n"  // a folder inside, though its inode is the data folder's number
            "sub/x.bin: inside beside\n"
            "sub/..: the directory\n");
}

INSTANTIATE_TEST_SUITE_P(Resolvers, OpenBeneath, ::testing::Values(&open_beneath, &walk_beneath),
                         [](const ::testing::TestParamInfo<Resolver>& info) {
                           // Test names must be unique within the suite, and any resolver other
                           // than walk_beneath gets the second name, so a third one needs a name
                           // of its own here.
                           return std::string(info.param == &walk_beneath ? "Walk" : "KernelThenWalk");
                         });

}  // namespace
}  // namespace pc::testing
