// Output files that appear whole or not at all, a run's outputs all together.
//
// An OutputFile collects its text in memory. An OutputSet holds a run's
// outputs and the inputs they must not overwrite:
// - checkDistinct, before the run does any work, refuses an output that is
//   the same file as an input or as another output (same device and inode,
//   or the same path once links are resolved; "-" and devices excepted);
// - commit writes every output to a temporary file beside its target, then
//   writes the outputs that go to standard output or a device, and only once
//   all of that has succeeded renames the temporary files into place. Any
//   failure before the renames leaves every target as it was; SIGINT, SIGTERM
//   and SIGHUP are held back while the renames run, so an interrupt replaces
//   either all files or none.
// A file that is replaced keeps its mode; a new one gets the mode the umask
// gives, as with ">". A link is followed: its target is replaced (or, for a
// dangling link, created) and the link kept. A file with other hard links is
// rewritten in place, once everything else is done, so that every name sees
// the new text. While temporary files exist, the signals above remove them
// before the process ends; a signal the caller set to be ignored (nohup) is
// left ignored. A temporary file is registered for removal before it is
// created, with no limit on how many are, so that no signal leaves one
// behind.
#ifndef SYLLEX_COMMANDS_OUTPUT_H_
#define SYLLEX_COMMANDS_OUTPUT_H_

#include <signal.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "research/core/errors.h"

class OutputFile {
 public:
  // role says where the path came from ("-o", "--lexicon") in messages.
  explicit OutputFile(std::string path, std::string role = "output");
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::string& text() { return text_; }
  const std::string& text() const { return text_; }
  const std::string& path() const { return path_; }
  const std::string& role() const { return role_; }
  // Writes this file alone, as an OutputSet of one. Throws OutputError; the
  // target is then left as it was.
  void commit();

 private:
  std::string path_;
  std::string role_;
  std::string text_;
};

class OutputSet {
 public:
  OutputSet() = default;
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // An input the outputs must not overwrite; "-" is standard input.
  void addInput(const std::string& path, const std::string& role);
  // A new output; an empty path is no output, and gives a file that is never
  // written. The reference stays valid while the set lives.
  OutputFile& add(const std::string& path, const std::string& role);

  // Throws UsageError naming both roles and paths when an output is the same
  // file as an input or another output.
  void checkDistinct() const;
  // Writes all outputs, or none (see above). Throws OutputError naming the
  // file that failed.
  void commit();

 private:
  struct Input {
    std::string path, role;
  };
  std::vector<Input> inputs_;
  std::vector<std::unique_ptr<OutputFile>> outputs_;
};

// Writes text to the path at once, as an OutputFile would.
void writeOutput(const std::string& path, const std::string& text);

// Paths that SIGINT, SIGTERM, SIGHUP and SIGPIPE remove before the process
// ends (any number of them; the handlers are installed at the first, leaving
// ignored signals ignored). removeOnSignal registers a path, before the file
// is made so that no window leaves it behind, and returns the ticket that
// forgetOnSignal takes once the file is renamed or removed; nullptr when
// memory runs out.
std::atomic<char*>* removeOnSignal(const std::string& path);
void forgetOnSignal(std::atomic<char*>* ticket);
// A new empty file DIRECTORY/.syllex-XXXXXX (mode 0600), registered for
// removal before it is created; its descriptor, open for writing, in *fd and
// its ticket in *ticket. "" and *fd -1, errno set, when it cannot be made.
std::string createTemporaryFile(const std::string& directory, int* fd, std::atomic<char*>** ticket);

// Holds SIGINT, SIGTERM, SIGHUP and SIGPIPE back while it lives (in the
// calling thread); they arrive once it ends.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// A path's folder ("." for a bare name, "/" at the root) and its last name.
std::string directoryOf(const std::string& path);
std::string baseOf(const std::string& path);

#endif  // SYLLEX_COMMANDS_OUTPUT_H_
