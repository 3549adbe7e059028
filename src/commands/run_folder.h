// The folder syllex-experiment writes to (-o DIR), and what a run owns in
// it: only what it writes.
//
// - DIR is made if missing (with its parents), checked to be a folder the
//   run may write in, and locked for the run (flock on DIR itself; on
//   DIR/.syllex-lock where the file system cannot lock a folder): a second
//   run into DIR fails at once, before any work.
// - The run's scratch space is DIR/.syllex-run-XXXXXX (the figures' tables
//   and drawings). It goes on every way out: when the RunFolder ends, and on
//   SIGINT, SIGTERM, SIGHUP and SIGPIPE, the child process (the figures)
//   killed first. One left by a run killed outright (SIGKILL) is removed by
//   the next run into DIR, once that run holds the lock.
// - Kept files (--keep) are written one at a time, each beside its target
//   under .NAME.syllex-part, a name registered before the file is made (so
//   a signal removes it; no table of fixed size), then renamed into place by
//   commitKept; a file they replace stays under .NAME.syllex-old until the
//   whole commit has succeeded (finishKept), so that rollbackKept puts it
//   back. A kept file that is an input, or a folder, is refused before the
//   run.
// - DIR/.syllex-kept, the manifest, lists the kept files of the tables
//   beside it (keep/EXPERIMENT/CONDITION/FILE, a line each). A later --keep
//   run removes the files it lists that the run does not write, by name and
//   only inside DIR: no link is followed and no input is removed.
// - A run that fails removes the folders it made, if they are empty, and
//   nothing else.
#ifndef SYLLEX_COMMANDS_RUN_FOLDER_H_
#define SYLLEX_COMMANDS_RUN_FOLDER_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class RunFolder {
 public:
  // Makes, checks and locks folder; inputs are the paths no removal may
  // touch. Throws OutputError.
  RunFolder(const std::string& folder, const std::vector<std::string>& inputs);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& scratch() const;
  // The kept files listed by the manifest an earlier run left (paths
  // relative to DIR, each checked to be keep/NAME/NAME/NAME).
  const std::vector<std::string>& earlierKept() const;

  // Runs a program (argv[0] a path) to its end; returns its exit status, or
  // -1 when it was ended by a signal. A signal to this process kills it.
  // Throws OutputError when it cannot be started.
  int runChild(const std::vector<std::string>& argv);

  // The kept files of the run, relative to DIR: registers their names, makes
  // their folders and refuses a target that is an input (UsageError) or a
  // folder (OutputError). Before the run.
  void planKept(const std::vector<std::string>& files);
  // Writes the index-th planned file to its name beside the target.
  void writeKept(size_t index, const std::string& text);
  // Puts every written kept file in place (signals held by the caller).
  void commitKept();
  // Undoes commitKept: each target that still holds what it put there gets
  // its earlier file back, or is removed.
  void rollbackKept();
  // Once everything is committed: removes the earlier files kept aside and
  // the kept files of the earlier manifest that this run did not write.
  void finishKept();
  // The manifest's text for the files planned.
  std::string manifest() const;

  // The run succeeded: the folders made stay.
  void succeeded();

 private:
  struct State;
  void open(const std::string& folder, const std::vector<std::string>& inputs);
  void close();
  std::unique_ptr<State> state_;
};

// The name of the manifest in DIR.
extern const char kKeptManifest[];

#endif  // SYLLEX_COMMANDS_RUN_FOLDER_H_
