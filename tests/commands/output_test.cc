#include "commands/output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OutputTest, ReplacesFilesWholeAndKeepsDevicesAndLinks) {
  const fs::path dir = fs::temp_directory_path() / ("syllex_output_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "out.tsv";
  writeOutput(file.string(), "first\n");
  writeOutput(file.string(), "second\n");
  EXPECT_EQ(contents(file), "second\n");
  // A link keeps pointing at the file, which gets the new text.
  fs::create_symlink(file, dir / "link.tsv");
  writeOutput((dir / "link.tsv").string(), "third\n");
  EXPECT_TRUE(fs::is_symlink(dir / "link.tsv"));
  EXPECT_EQ(contents(file), "third\n");
  // A device is written in place, never renamed over.
  writeOutput("/dev/null", "gone\n");
  struct stat status;
  ASSERT_EQ(::stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  // A failed write leaves the earlier file and no temporary beside it.
  EXPECT_THROW(writeOutput((dir / "missing" / "x").string(), "x"), OutputError);
  EXPECT_THROW(writeOutput(dir.string(), "x"), OutputError);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  fs::remove_all(dir);
}

// A signal the caller set to be ignored (nohup) stays ignored once the
// clean-up handlers are in place; the others remove temporary files. Each
// case runs in a fresh process, where no handler is installed yet.
TEST(OutputDeathTest, CleanUpLeavesIgnoredSignalsIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string file =
      (fs::temp_directory_path() / ("syllex_signal_" + std::to_string(::getpid()))).string();
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        writeOutput(file, "x");
        std::raise(SIGHUP);
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        writeOutput(file, "x");
        std::raise(SIGHUP);
        std::exit(7);
      },
      ::testing::KilledBySignal(SIGHUP), "");
  fs::remove(file);
}

// Every temporary file a signal finds is removed, however many there are
// (more than the 65,536 a fixed table once held), and each is registered
// before it exists, so that none is left behind, empty or not.
TEST(OutputDeathTest, ASignalRemovesEveryTemporaryFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path dir = fs::temp_directory_path() / ("syllex_many_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EXIT(
      {
        for (int i = 0; i < 70000; ++i) {
          int fd;
          std::atomic<char*>* ticket;
          if (createTemporaryFile(dir.string(), &fd, &ticket).empty()) std::exit(3);
          ::close(fd);
        }
        std::raise(SIGTERM);
        std::exit(7);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
  // A file forgotten once it is in place stays.
  int fd;
  std::atomic<char*>* ticket;
  const std::string kept = createTemporaryFile(dir.string(), &fd, &ticket);
  ASSERT_FALSE(kept.empty());
  ::close(fd);
  forgetOnSignal(ticket);
  EXPECT_EXIT(
      {
        std::raise(SIGTERM);
        std::exit(7);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(fs::exists(kept));
  fs::remove_all(dir);
}

}  // namespace
