// Runs of the program whose output files cannot be opened or written: each
// attempt is reported, the run goes on, and what stands in their place is
// left alone.
#include "hostile_support.h"

namespace {

// Output files that cannot be opened or written: each attempt is reported,
// the run goes on, and what stands in their place is left alone.
TEST(HostileOutputs, FoldersAndFullDevice) {
  enum Kind { kNormal, kFolder, kFull };
  struct Case {
    const char* name;
    const char* mode;
    Kind result;
    Kind curves;
    std::string messages;
  };
  // Three syllables apart from each other: three steps, three block writes.
  const std::string corpus = "ba//bi//ba//";
  const Case cases[] = {
      {"result file is a folder, a block per step", "1", kFolder, kNormal, repeat(kOpenResult, 3)},
      {"result file is a folder, final lexicon", "2", kFolder, kNormal, kOpenResult},
      {"curves file is a folder", "2", kNormal, kFolder, kOpenCurves},
      {"both are folders", "1", kFolder, kFolder, repeat(kOpenResult, 3) + kOpenCurves},
      {"result file on a full device, a block per step", "1", kFull, kNormal,
       repeat(kFailResult, 3)},
      {"result file on a full device, final lexicon", "2", kFull, kNormal, kFailResult},
      {"curves file on a full device", "2", kNormal, kFull, kFailCurves},
      {"both on a full device", "2", kFull, kFull, kFailResult + kFailCurves},
  };
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("param03.tmp", params(c.mode));
    box.write("corpus.tmp", corpus);
    for (auto [name, kind] : {std::pair<const char*, Kind>{"result03.tmp", c.result},
                              std::pair<const char*, Kind>{"graph03.tmp", c.curves}}) {
      if (kind == kFolder) {
        fs::create_directory(box.path(name));
        writeFile(box.path(name) / "inside", "kept\n");
      } else if (kind == kFull) {
        fs::create_symlink("/dev/full", box.path(name));
      }
    }
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    EXPECT_EQ(withoutBar(run.out), c.messages);
    for (auto [name, kind] : {std::pair<const char*, Kind>{"result03.tmp", c.result},
                              std::pair<const char*, Kind>{"graph03.tmp", c.curves}}) {
      SCOPED_TRACE(name);
      if (kind == kFolder) {
        EXPECT_TRUE(fs::is_directory(box.path(name)));
        EXPECT_EQ(readFile(box.path(name) / "inside"), "kept\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(box.path(name)), fs::directory_iterator()),
                  1);
      } else if (kind == kFull) {
        EXPECT_TRUE(fs::is_symlink(box.path(name)));
        EXPECT_EQ(fs::read_symlink(box.path(name)), "/dev/full");
      }
    }
    if (c.curves == kNormal) {
      EXPECT_EQ(box.read("graph03.tmp"), "curves\n");
    }
    if (c.result == kNormal) {
      const Lexicon lexicon = parseLexicon(box.read("result03.tmp"));
      EXPECT_TRUE(lexicon.wellFormed);
      EXPECT_EQ(lexicon.texts.size(), 2u);
    }
  }
}

// The command prefix that runs the program as an unprivileged user, so that
// file permissions apply; empty when not root. Sets why when that is impossible.
std::string unprivileged(const std::string& folder, std::string& why) {
  if (::geteuid() != 0) return "";
  const std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  // The user must reach the folder and run the program.
  const std::string probe =
      prefix + "sh -c \"cd '" + folder + "' && test -x '" + SYLLEX_BIN + "'\" > /dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) {
    why =
        "running as root and cannot run the program as an unprivileged user with setpriv, so "
        "write permission cannot be denied";
  }
  return prefix;
}

// Without write permission nothing can be created or emptied: earlier output
// files must come through whole, even the result file that the first step
// would empty.
TEST(HostileOutputs, NoWritePermission) {
  struct Case {
    const char* name;
    bool folderWritable;
    bool earlierOutputs;  // read-only result and curves files from an earlier run
  };
  const Case cases[] = {
      {"read-only folder", false, false},
      {"read-only folder and earlier outputs", false, true},
      {"read-only earlier outputs in a writable folder", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    std::string why;
    const std::string prefix = unprivileged(box.path("").string(), why);
    if (!why.empty()) GTEST_SKIP() << why;
    box.write("param03.tmp", params("1"));
    box.write("corpus.tmp", "ba//bi//ba//");
    fs::permissions(box.path("param03.tmp"), fs::perms(0444));
    fs::permissions(box.path("corpus.tmp"), fs::perms(0444));
    if (c.earlierOutputs) {
      box.write("result03.tmp", "earlier result\n");
      box.write("graph03.tmp", "curves\n 10 \n");
      fs::permissions(box.path("result03.tmp"), fs::perms(0444));
      fs::permissions(box.path("graph03.tmp"), fs::perms(0444));
    }
    fs::permissions(box.path(""), fs::perms(c.folderWritable ? 0777 : 0555));
    const Outcome run = box.run(prefix);
    EXPECT_TRUE(endedCleanly(run));
    EXPECT_EQ(withoutBar(run.out), repeat(kOpenResult, 3) + kOpenCurves);
    if (c.earlierOutputs) {
      EXPECT_EQ(box.read("result03.tmp"), "earlier result\n");
      EXPECT_EQ(box.read("graph03.tmp"), "curves\n 10 \n");
    } else {
      EXPECT_FALSE(fs::exists(box.path("result03.tmp")));
      EXPECT_FALSE(fs::exists(box.path("graph03.tmp")));
    }
  }
}

}  // namespace
