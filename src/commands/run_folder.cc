/*
 * Gives syllex-experiment a locked output folder and cleans up after it on every way out. The
 * constructor makes any missing folders, locks the folder, clears scratch folders left by a killed
 * run, makes a fresh scratch folder and reads the earlier manifest. The expected order is
 * planKept, then writeKept for each file, then commitKept (or rollbackKept on failure), then
 * finishKept and succeeded; the destructor runs close. A global registry records the child's id,
 * the scratch path, the staged files and the folders made, so that the signal handler can kill the
 * child and remove all of these.
 */
#include "run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <utility>

#include "output.h"
#include "research/core/errors.h"
#include "research/experiments/experiment_file.h"

// The environment passed to the child by posix_spawn, so that it inherits this process's
// environment.
extern char** environ;

const char kKeptManifest[] = ".syllex-kept";

namespace {

// mkdtemp replaces six X's after this prefix, so a scratch folder's name is always the prefix plus
// six characters; open relies on that length to find leftovers.
const char kScratchPrefix[] = ".syllex-run-";
const char kLockFile[] = ".syllex-lock";
// The signals whose handler cleans up before the process ends; runChild also resets these to their
// default action in the child.
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The caller passes the error number it saved, because a call made before fail could overwrite
// errno.
[[noreturn]] void fail(const std::string& path, const std::string& what, int error) {
  throw OutputError(path + ": " + what + ": " + std::strerror(error));
}

// ---- What a signal cleans up. The handler only reads what was set up
// before: paths copied in, counters raised before a file is made.

struct Registry {
  // Holds 0 when no child is running; it is atomic because the handler and runChild both read and
  // write it.
  std::atomic<pid_t> child{0};
  // A fixed buffer rather than a std::string, so that the handler reads the path without
  // allocating; an empty string means there is no scratch folder.
  char scratch[PATH_MAX] = "";
  const std::vector<std::string>* parts = nullptr;  // staged kept files
  // Only indices below this count may have a staged file, so cleanUp unlinks parts 0 to
  // partsStarted-1 and no more.
  std::atomic<size_t> partsStarted{0};
  std::vector<std::string> madeFolders;  // made by the run, outermost first
  // Set by succeeded; while false, cleanUp removes the made folders that are empty.
  std::atomic<bool> keepFolders{false};
};
// A single process-wide instance, since a signal handler can reach only global state.
Registry registry;

// Removes a flat folder: its entries, then itself. Signal-safe: system
// calls only, into a static buffer.
void removeFlatFolder(const char* path) {
  // An empty path means that nothing is registered, or that an earlier cleanUp has already cleared
  // it.
  if (path[0] == '\0') return;
  // O_NOFOLLOW makes open fail on a symbolic link, so the entries of a linked folder are never
  // unlinked; the rmdir below still runs.
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    static char buffer[8192];
    for (;;) {
      // Uses the raw getdents64 call rather than opendir and readdir, because opendir allocates
      // memory, which a signal handler must not do.
      const long size = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (size <= 0) break;
      for (long at = 0; at < size;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        const char* name = entry->d_name;
        // Skips "." and ".."; unlinkat with flag 0 fails on a subfolder, so only files go, and the
        // final rmdir succeeds only when the folder ended up empty.
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))) {
          ::unlinkat(fd, name, 0);
        }
        at += entry->d_reclen;
      }
    }
    ::close(fd);
  }
  ::rmdir(path);
}

// Called by the signal handler and by close; each step clears what it has handled, so a second
// call does nothing twice.
void cleanUp() {
  // exchange(0) takes the id and clears it in one step, so the child is killed and reaped only
  // once.
  const pid_t child = registry.child.exchange(0);
  if (child > 0) {
    ::kill(child, SIGKILL);
    // The handlers are installed without SA_RESTART, so waitpid can fail with EINTR; the loop
    // retries until the child is reaped.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (registry.parts != nullptr) {
    const size_t started = registry.partsStarted.load();
    // The size test guards against a partsStarted that is larger than the list.
    for (size_t i = 0; i < started && i < registry.parts->size(); ++i) {
      ::unlink((*registry.parts)[i].c_str());
    }
  }
  removeFlatFolder(registry.scratch);
  registry.scratch[0] = '\0';
  if (!registry.keepFolders) {
    // Walks the list in reverse so that inner folders go before the folders that hold them; for
    // example, a/b is removed before a.
    for (auto folder = registry.madeFolders.rbegin(); folder != registry.madeFolders.rend();
         ++folder) {
      ::rmdir(folder->c_str());  // only when empty
    }
  }
}

// After cleaning up, restores the default action and raises the signal again, so that the process
// ends as that signal would have ended it.
void onSignal(int signalNumber) {
  cleanUp();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void installHandlers() {
  for (int signalNumber : kSignals) {
    struct sigaction old;
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (::sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    // sa_flags stays zero: there is no SA_RESTART, so interrupted calls return EINTR, which the
    // wait and write loops handle.
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
  }
}

// Resets to the default action only where the handler is still onSignal, so a handler installed by
// another party after this one is left alone.
void restoreHandlers() {
  for (int signalNumber : kSignals) {
    struct sigaction old;
    if (::sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == onSignal) {
      ::signal(signalNumber, SIG_DFL);
    }
  }
}

// A file identified by device and inode, so that two different spellings of one path compare
// equal; the ordering lets it sit in a std::set.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator<(const FileId& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// Whether a manifest line names a kept file: keep/NAME/NAME/NAME, plain
// names only, so that no line reaches outside DIR/keep.
bool isKeptPath(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
  // "keep/e/c/f.tsv" splits into four parts and passes. "keep/e/c/f/" also splits into four,
  // because getline drops the empty last field, so the trailing-slash test rejects it. An empty
  // line yields no parts and fails the size test before line.back() is reached.
  if (parts.size() != 4 || parts[0] != "keep" || line.back() == '/') return false;
  for (const std::string& part : parts) {
    if (!isPlainName(part)) return false;
  }
  return true;
}

}  // namespace

// The per-run state behind the public methods; its vectors are indexed by the kept file's position
// in planKept's list.
struct RunFolder::State {
  std::string folder;
  int folderFd = -1;
  // Stays -1 when flock on the folder itself succeeded.
  int lockFd = -1;  // the lock file's, where the folder itself cannot be locked
  std::string lockFile;
  std::string scratch;
  // The identities of the inputs, so that no removal or replacement reaches them under any path.
  std::set<FileId> inputs;
  // Manifest lines from the earlier run that passed isKeptPath.
  std::vector<std::string> earlier;
  // Kept files: targets (relative to DIR), their full paths, where each is
  // staged, and where a replaced one is kept aside.
  std::vector<std::string> kept, targets, parts, olds;
  // Per file: staged, renamed onto its target, and whether an earlier target was saved under its
  // old path.
  std::vector<bool> written, moved, replaced;
  std::vector<FileId> placed;  // what each moved file is, for the rollback
};

// If open throws, the destructor does not run because the object was never fully built, so close
// runs here to undo what was set up before the error is rethrown.
RunFolder::RunFolder(const std::string& folder, const std::vector<std::string>& inputs)
    : state_(std::make_unique<State>()) {
  // Held while the folders made are registered, for a signal to find them
  // whole.
  HeldSignals held;
  try {
    open(folder, inputs);
  } catch (...) {
    close();
    throw;
  }
}

void RunFolder::open(const std::string& folder, const std::vector<std::string>& inputs) {
  State& s = *state_;
  // An empty folder means "."; trailing slashes are stripped but a lone "/" is kept, so "out//"
  // becomes "out".
  s.folder = folder.empty() ? "." : folder;
  while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
  for (const std::string& input : inputs) {
    struct stat status;
    // Standard input, empty paths and paths that do not exist yet have no identity to protect.
    if (!input.empty() && input != "-" && ::stat(input.c_str(), &status) == 0) {
      s.inputs.insert({status.st_dev, status.st_ino});
    }
  }
  // The folder and the parents it lacks, outermost first.
  std::vector<std::string> missing;
  // Walks up from the folder to the first ancestor that exists. Each missing path is inserted at
  // the front, so with only "a" present, "a/b/c" gives ["a/b", "a/b/c"]. The walk stops when
  // directoryOf returns the path unchanged.
  for (std::string path = s.folder;;) {
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) fail(path, "cannot make the folder", ENOTDIR);
      break;
    }
    if (errno != ENOENT) fail(path, "cannot make the folder", errno);
    missing.insert(missing.begin(), path);
    const std::string parent = directoryOf(path);
    if (parent == path) break;
    path = parent;
  }
  for (const std::string& path : missing) {
    // EEXIST is tolerated in case the folder appeared after the check.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      fail(path, "cannot make the folder", errno);
    }
    registry.madeFolders.push_back(path);
  }
  registry.keepFolders = false;
  // Installed after the made folders are registered, so a signal never finds a made folder missing
  // from the list.
  installHandlers();
  s.folderFd = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.folderFd < 0) fail(s.folder, "cannot open the folder", errno);
  if (::access(s.folder.c_str(), W_OK | X_OK) != 0) fail(s.folder, "cannot write in it", errno);
  const char* busy =
      "another syllex-experiment is writing to this folder; wait for it to end, "
      "or give another -o";
  // A non-blocking lock: EWOULDBLOCK means another run holds it and fails at once; any other error
  // falls back to a lock file.
  if (::flock(s.folderFd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) throw OutputError(s.folder + ": " + busy);
    // A file system that cannot lock a folder: a lock file in it instead.
    s.lockFile = s.folder + "/" + kLockFile;
    s.lockFd = ::open(s.lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (s.lockFd < 0) fail(s.lockFile, "cannot lock the folder", errno);
    if (::flock(s.lockFd, LOCK_EX | LOCK_NB) != 0) {
      // errno is saved before close can change it.
      const int error = errno;
      ::close(s.lockFd);
      s.lockFd = -1;
      s.lockFile.clear();
      if (error == EWOULDBLOCK) throw OutputError(s.folder + ": " + busy);
      fail(s.folder, "cannot lock the folder", error);
    }
  }
  // What a run killed outright left: only the scratch folders' own names.
  if (DIR* listing = ::fdopendir(::dup(s.folderFd))) {
    std::vector<std::string> leftovers;
    while (const struct dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      // Only names that are exactly the prefix plus six characters count as leftovers. This run's
      // own scratch folder is not made yet, and the names are gathered first so that nothing is
      // removed during the readdir loop.
      if (name.size() == sizeof kScratchPrefix - 1 + 6 && name.rfind(kScratchPrefix, 0) == 0) {
        leftovers.push_back(s.folder + "/" + name);
      }
    }
    ::closedir(listing);
    for (const std::string& path : leftovers) removeFlatFolder(path.c_str());
  }
  std::string scratch = s.folder + "/" + kScratchPrefix + "XXXXXX";
  // registry.scratch holds PATH_MAX bytes, so the length test keeps the strcpy below in bounds;
  // mkdtemp writes the six characters into the string's own buffer.
  if (scratch.size() >= PATH_MAX || ::mkdtemp(scratch.data()) == nullptr) {
    fail(s.folder, "cannot write in it", scratch.size() >= PATH_MAX ? ENAMETOOLONG : errno);
  }
  std::strcpy(registry.scratch, scratch.c_str());
  s.scratch = scratch;
  // The earlier run's manifest.
  const int fd = ::openat(s.folderFd, kKeptManifest, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(fd);
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // The two "#" lines that manifest writes fail isKeptPath, so only the file paths are kept.
      if (isKeptPath(line)) s.earlier.push_back(line);
    }
  }
}

RunFolder::~RunFolder() { close(); }

void RunFolder::close() {
  State& s = *state_;
  // Kills any child and removes the staged files, the scratch folder and, unless succeeded was
  // called, the made folders that are empty; only then is the registry reset.
  cleanUp();
  restoreHandlers();
  registry.parts = nullptr;
  registry.partsStarted = 0;
  registry.madeFolders.clear();
  // The lock file is unlinked while its lock is still held, before the descriptor is closed.
  if (s.lockFd >= 0) {
    ::unlink(s.lockFile.c_str());
    ::close(s.lockFd);
    s.lockFd = -1;
  }
  if (s.folderFd >= 0) ::close(s.folderFd);
  s.folderFd = -1;
}

const std::string& RunFolder::scratch() const { return state_->scratch; }

const std::vector<std::string>& RunFolder::earlierKept() const { return state_->earlier; }

int RunFolder::runChild(const std::vector<std::string>& arguments) {
  // argv needs non-const char pointers, so the strings are copied to give writable buffers.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The child starts with no signal held and the default actions, whatever
  // this process holds.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  // An empty mask and the default action for kSignals, so the child neither inherits blocked
  // signals nor this process's onSignal.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signalNumber : kSignals) sigaddset(&defaults, signalNumber);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  int spawned;
  {
    // Held while it starts, so that a signal finds its id registered.
    HeldSignals held;
    // posix_spawn does not search PATH, so argv[0] must be a path. It returns an error number
    // instead of setting errno, which is why spawned goes to fail.
    spawned = ::posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    // Registered inside the held-signal scope, so a signal arriving right after the spawn finds
    // the id and kills the child.
    if (spawned == 0) registry.child = child;
  }
  ::posix_spawnattr_destroy(&attributes);
  if (spawned != 0) fail(argv[0], "cannot run", spawned);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Cleared after reaping, so a later cleanUp does not send SIGKILL to a process id that may have
  // been reused.
  registry.child = 0;
  // Any end by a signal, including the SIGKILL from cleanUp, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs with signals held, so the made folders and registry.parts are registered as a whole before
// a handler can see them.
void RunFolder::planKept(const std::vector<std::string>& files) {
  HeldSignals held;
  State& s = *state_;
  s.kept = files;
  struct stat scratchStatus;
  if (::stat(s.scratch.c_str(), &scratchStatus) != 0) fail(s.scratch, "cannot read", errno);
  std::set<std::string> folders;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string target = s.folder + "/" + files[i];
    const std::string folder = directoryOf(target);
    // Each distinct folder is handled once; "keep/e/c/a.tsv" and "keep/e/c/b.tsv" share one
    // folder.
    if (folders.insert(folder).second) {
      // Made now, so that a folder that cannot be made fails before the run.
      std::vector<std::string> missing;
      // The walk stops at the run folder, which open has already made. Unlike in open, a mkdir
      // failing with EEXIST is an error here.
      for (std::string path = folder; path != s.folder;) {
        struct stat status;
        if (::stat(path.c_str(), &status) == 0) {
          if (!S_ISDIR(status.st_mode)) fail(path, "cannot make the folder", ENOTDIR);
          break;
        }
        missing.insert(missing.begin(), path);
        path = directoryOf(path);
      }
      for (const std::string& path : missing) {
        if (::mkdir(path.c_str(), 0777) != 0) fail(path, "cannot make the folder", errno);
        registry.madeFolders.push_back(path);
      }
    }
    struct stat status;
    if (::stat(target.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) fail(target, "cannot write", EISDIR);
      // Matched by device and inode, so an input given under another path is still refused.
      if (s.inputs.count({status.st_dev, status.st_ino})) {
        throw UsageError("-o " + target + " is an input: an output never replaces an input");
      }
    }
    struct stat folderStatus;
    if (::stat(folder.c_str(), &folderStatus) != 0) fail(folder, "cannot read", errno);
    // Staged in the scratch folder, or beside the target where it lies on
    // another file system (a kept folder linked to another disk), since a
    // rename cannot cross file systems.
    const bool here = folderStatus.st_dev == scratchStatus.st_dev;
    const std::string base = baseOf(target);
    s.targets.push_back(target);
    // For index 2 staged in the scratch folder, the names are scratch/k2 and scratch/o2; beside
    // the target "x.tsv" they are ".x.tsv.syllex-part" and ".x.tsv.syllex-old".
    s.parts.push_back(here ? s.scratch + "/k" + std::to_string(i)
                           : folder + "/." + base + ".syllex-part");
    s.olds.push_back(here ? s.scratch + "/o" + std::to_string(i)
                          : folder + "/." + base + ".syllex-old");
  }
  s.written.assign(files.size(), false);
  s.moved.assign(files.size(), false);
  s.replaced.assign(files.size(), false);
  s.placed.assign(files.size(), FileId{0, 0});
  // The registry points at State's vector; with partsStarted at 0, a signal removes no staged file
  // until writeKept raises it.
  registry.parts = &s.parts;
  registry.partsStarted = 0;
}

void RunFolder::writeKept(size_t index, const std::string& text) {
  State& s = *state_;
  const std::string& part = s.parts.at(index);
  // Registered before it is made, so that a signal finds it.
  if (registry.partsStarted.load() < index + 1) registry.partsStarted = index + 1;
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) fail(s.targets[index], "cannot write", errno);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried; a write that returns 0 counts as a failure, so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      fail(s.targets[index], "cannot write", error);
    }
    done += static_cast<size_t>(n);
  }
  struct stat status;
  // The device and inode recorded here let rollbackKept tell whether the target still holds this
  // run's file.
  if (::fstat(fd, &status) != 0 || ::close(fd) != 0) fail(s.targets[index], "cannot write", errno);
  s.placed[index] = {status.st_dev, status.st_ino};
  s.written[index] = true;
}

void RunFolder::commitKept() {
  State& s = *state_;
  for (size_t i = 0; i < s.targets.size(); ++i) {
    if (!s.written[i]) continue;
    const std::string& target = s.targets[i];
    ::unlink(s.olds[i].c_str());
    // link fails when there is no target yet, and then replaced stays false, so a rollback removes
    // the new file instead of restoring one.
    if (::link(target.c_str(), s.olds[i].c_str()) == 0) s.replaced[i] = true;
    // rename replaces the target in one step; on failure this file's old link is dropped and the
    // files moved before it are undone.
    if (::rename(s.parts[i].c_str(), target.c_str()) != 0) {
      const int error = errno;
      if (s.replaced[i]) ::unlink(s.olds[i].c_str());
      s.replaced[i] = false;
      rollbackKept();
      fail(target, "cannot write", error);
    }
    s.moved[i] = true;
  }
}

void RunFolder::rollbackKept() {
  State& s = *state_;
  for (size_t i = 0; i < s.targets.size(); ++i) {
    if (!s.moved[i]) continue;
    struct stat status;
    // lstat compares the target's current identity with what writeKept recorded, so a file that
    // something else put there since is never touched.
    const bool ours = ::lstat(s.targets[i].c_str(), &status) == 0 &&
                      status.st_dev == s.placed[i].device && status.st_ino == s.placed[i].inode;
    if (ours) {
      if (s.replaced[i]) {
        ::rename(s.olds[i].c_str(), s.targets[i].c_str());
      } else {
        ::unlink(s.targets[i].c_str());
      }
    } else if (s.replaced[i]) {
      ::unlink(s.olds[i].c_str());
    }
    s.moved[i] = s.replaced[i] = false;
  }
}

void RunFolder::finishKept() {
  State& s = *state_;
  for (size_t i = 0; i < s.targets.size(); ++i) {
    if (s.replaced[i]) ::unlink(s.olds[i].c_str());
    s.replaced[i] = false;
  }
  // The files have been renamed into place, so cleanUp must no longer unlink the staged paths.
  registry.parts = nullptr;
  // The commit has put its own handlers in place of this run's.
  installHandlers();
  // The earlier run's kept files this run did not write, walked from DIR
  // without following a link.
  const std::set<std::string> now(s.kept.begin(), s.kept.end());
  std::set<std::string> emptied;
  for (const std::string& file : s.earlier) {
    if (now.count(file)) continue;
    std::vector<std::string> parts;
    std::stringstream in(file);
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    int fd = ::dup(s.folderFd);
    // Opens each folder component relative to the last with O_NOFOLLOW and closes the previous
    // one; a missing or linked component leaves fd at -1 and the file is skipped.
    for (size_t p = 0; p + 1 < parts.size() && fd >= 0; ++p) {
      const int next =
          ::openat(fd, parts[p].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    if (fd < 0) continue;
    struct stat status;
    // Only a regular file that is not an input is unlinked, and only then is its keep/E/C folder
    // noted for removal.
    if (::fstatat(fd, parts.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && !s.inputs.count({status.st_dev, status.st_ino})) {
      ::unlinkat(fd, parts.back().c_str(), 0);
      emptied.insert(parts[0] + "/" + parts[1] + "/" + parts[2]);
    }
    ::close(fd);
  }
  // Their folders, when nothing else is left in them.
  for (const std::string& folder : emptied) {
    const int keep = ::openat(s.folderFd, "keep", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (keep < 0) break;
    // Splits "keep/e1/c2": first is 4 and second is 7, giving experiment "e1" and condition "c2".
    const size_t first = folder.find('/'), second = folder.find('/', first + 1);
    const std::string experiment = folder.substr(first + 1, second - first - 1);
    const int inner =
        ::openat(keep, experiment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
      ::unlinkat(inner, folder.substr(second + 1).c_str(), AT_REMOVEDIR);
      ::close(inner);
    }
    ::unlinkat(keep, experiment.c_str(), AT_REMOVEDIR);
    ::close(keep);
  }
  if (!emptied.empty()) ::unlinkat(s.folderFd, "keep", AT_REMOVEDIR);
}

std::string RunFolder::manifest() const {
  // The "#" lines are skipped when a later run reads the manifest back, because they fail
  // isKeptPath.
  std::string text =
      "# syllex-experiment --keep: the kept files of the tables beside this file, one a line.\n"
      "# A later --keep run into this folder removes those of them it does not write.\n";
  for (const std::string& file : state_->kept) text += file + "\n";
  return text;
}

// From here, neither close nor a signal removes the folders this run made.
void RunFolder::succeeded() { registry.keepFolders = true; }
