#include "commands/output.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// ---- Temporary files that signals remove.

// The handler may only read what is already there: a fixed table of pointers
// to paths copied in beforehand.
constexpr int kSlots = 1 << 16;
std::atomic<char*> pending[kSlots];
std::once_flag handlersInstalled;
const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void removePending(int signalNumber) {
  for (int i = 0; i < kSlots; ++i) {
    if (char* path = pending[i].load()) ::unlink(path);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void installHandlers() {
  for (int signalNumber : kCleanedSignals) {
    struct sigaction old;
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (::sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removePending;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
  }
}

int track(const std::string& path) {
  std::call_once(handlersInstalled, installHandlers);
  char* copy = ::strdup(path.c_str());
  if (copy == nullptr) return -1;
  for (int i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (pending[i].compare_exchange_strong(expected, copy)) return i;
  }
  std::free(copy);
  return -1;
}

void untrack(int slot) {
  if (slot >= 0) std::free(pending[slot].exchange(nullptr));
}

// Holds SIGINT, SIGTERM, SIGHUP and SIGPIPE back while it lives; they arrive
// once it ends.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : kCleanedSignals) sigaddset(&held, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// ---- Writing.

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

[[noreturn]] void fail(const std::string& path, int error) {
  throw OutputError((path == "-" ? std::string("standard output") : path) +
                    ": cannot write: " + std::strerror(error));
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where an output goes once links are followed.
struct Target {
  enum Kind { kStandardOutput, kInPlace, kFile } kind = kFile;
  std::string path;  // the file itself, links followed
  bool exists = false;
  struct stat status {};
};

// Follows links to the file a path names, which need not exist (a dangling
// link names the file it would create). ELOOP after too many links.
Target resolve(const std::string& path) {
  Target target;
  if (path == "-") {
    target.kind = Target::kStandardOutput;
    return target;
  }
  if (::stat(path.c_str(), &target.status) == 0) {
    target.exists = true;
    if (S_ISDIR(target.status.st_mode)) fail(path, EISDIR);
    // A device, a pipe or a terminal (/dev/null, /dev/stdout) is written in
    // place: renaming over it would replace it with a plain file. Its name
    // may be a link that only the kernel can follow (/proc/self/fd/1).
    if (!S_ISREG(target.status.st_mode)) {
      target.kind = Target::kInPlace;
      target.path = path;
      return target;
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) fail(path, errno);
    target.path = real;
    std::free(real);
    return target;
  }
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat status;
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    if (hops >= 40) fail(path, ELOOP);
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t size = ::readlink(current.c_str(), link.data(), PATH_MAX);
    if (size < 0) fail(path, errno);
    const std::string to(link.data(), static_cast<size_t>(size));
    current = to[0] == '/' ? to : directoryOf(current) + "/" + to;
  }
  target.path = current;
  return target;
}

// What identifies a file for the same-file check, or "" for standard
// input or output and devices, which any number of roles may share.
std::string identity(const std::string& path) {
  if (path == "-") return "";
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return "";
    return "inode " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  }
  std::string file;
  try {
    file = resolve(path).path;
  } catch (const OutputError&) {
    return "path " + path;
  }
  char* directory = ::realpath(directoryOf(file).c_str(), nullptr);
  if (directory == nullptr) return "path " + file;
  const std::string resolved = std::string(directory) + "/" + baseOf(file);
  std::free(directory);
  return "path " + resolved;
}

// One output on its way: its target, and the temporary file beside it.
struct Staged {
  const OutputFile* file = nullptr;
  Target target;
  std::string temporary;
  int slot = -1;
  std::string backup;  // a second name of the replaced file, to undo with
  int backupSlot = -1;
};

void discard(std::vector<Staged>& staged) {
  for (Staged& s : staged) {
    if (!s.temporary.empty()) ::unlink(s.temporary.c_str());
    untrack(s.slot);
    s.slot = -1;
    if (!s.backup.empty()) ::unlink(s.backup.c_str());
    untrack(s.backupSlot);
    s.backupSlot = -1;
  }
}

// A fresh name beside the target, short whatever the target's name, so that
// names up to the file system's limit work.
std::string freshName(const std::string& directory, int* fd) {
  std::string name = directory + "/.syllex-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  *fd = ::mkstemp(buffer.data());
  return buffer.data();
}

void writeTemporary(Staged& s) {
  int fd;
  const std::string name = freshName(directoryOf(s.target.path), &fd);
  if (fd < 0) fail(s.file->path(), errno);
  s.temporary = name;
  s.slot = track(name);
  if (s.target.exists) {
    // The file keeps its mode and, where allowed, its owner.
    if (::fchown(fd, s.target.status.st_uid, s.target.status.st_gid) != 0) {
      // Not the owner's to give: the file becomes the writer's, as with cp.
    }
    ::fchmod(fd, s.target.status.st_mode & 07777);
  } else {
    // mkstemp makes the file private; give it the mode a new file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  const bool written = writeAll(fd, s.file->text());
  const int error = errno;
  if (::close(fd) != 0 || !written) fail(s.file->path(), written ? errno : error);
}

void writeInPlace(const std::string& path, const std::string& text, int flags) {
  const int fd = path == "-" ? STDOUT_FILENO : ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags);
  if (fd < 0) fail(path, errno);
  const bool written = writeAll(fd, text);
  const int error = errno;
  if (path != "-" && ::close(fd) != 0 && written) fail(path, errno);
  if (!written) fail(path, error);
}

// A second name for the file about to be replaced, so that a later failure
// can put it back.
void keepBackup(Staged& s) {
  int fd;
  std::string name = freshName(directoryOf(s.target.path), &fd);
  if (fd < 0) return;
  ::close(fd);
  ::unlink(name.c_str());
  if (::link(s.target.path.c_str(), name.c_str()) != 0) return;
  s.backup = name;
  s.backupSlot = track(name);
}

// Puts back what the first done renames replaced.
void undo(std::vector<Staged>& staged, size_t done) {
  for (size_t i = 0; i < done; ++i) {
    Staged& s = staged[i];
    if (s.target.kind != Target::kFile || s.target.status.st_nlink > 1) continue;
    if (!s.backup.empty()) {
      ::rename(s.backup.c_str(), s.target.path.c_str());
      untrack(s.backupSlot);
      s.backupSlot = -1;
      s.backup.clear();
    } else {
      ::unlink(s.target.path.c_str());
    }
  }
}

void commitAll(const std::vector<const OutputFile*>& files) {
  std::vector<Staged> staged;
  try {
    for (const OutputFile* file : files) {
      Staged s;
      s.file = file;
      s.target = resolve(file->path());
      staged.push_back(s);
    }
    for (Staged& s : staged) {
      if (s.target.kind == Target::kFile) writeTemporary(s);
    }
    for (Staged& s : staged) {
      if (s.target.kind == Target::kStandardOutput) writeInPlace("-", s.file->text(), 0);
      if (s.target.kind == Target::kInPlace) writeInPlace(s.target.path, s.file->text(), 0);
    }
  } catch (...) {
    discard(staged);
    throw;
  }
  HeldSignals held;
  for (Staged& s : staged) {
    if (s.target.kind == Target::kFile && s.target.exists && s.target.status.st_nlink == 1) {
      keepBackup(s);
    }
  }
  size_t done = 0;
  try {
    for (; done < staged.size(); ++done) {
      Staged& s = staged[done];
      if (s.target.kind != Target::kFile) continue;
      // A file with other names is rewritten through them all; its temporary
      // file has shown that the text fits.
      if (s.target.exists && s.target.status.st_nlink > 1) {
        ::unlink(s.temporary.c_str());
        s.temporary.clear();
        writeInPlace(s.target.path, s.file->text(), O_TRUNC);
        continue;
      }
      if (::rename(s.temporary.c_str(), s.target.path.c_str()) != 0) fail(s.file->path(), errno);
      untrack(s.slot);
      s.slot = -1;
      s.temporary.clear();
    }
  } catch (...) {
    undo(staged, done);
    discard(staged);
    throw;
  }
  discard(staged);
}

}  // namespace

OutputFile::OutputFile(std::string path, std::string role)
    : path_(std::move(path)), role_(std::move(role)) {}

void OutputFile::commit() { commitAll({this}); }

void OutputSet::addInput(const std::string& path, const std::string& role) {
  if (!path.empty()) inputs_.push_back({path, role});
}

OutputFile& OutputSet::add(const std::string& path, const std::string& role) {
  outputs_.push_back(std::make_unique<OutputFile>(path, role));
  return *outputs_.back();
}

void OutputSet::checkDistinct() const {
  std::vector<std::pair<std::string, std::string>> seen;  // identity, "role path"
  for (const Input& input : inputs_) {
    const std::string id = identity(input.path);
    if (!id.empty()) seen.emplace_back(id, input.role + " " + input.path);
  }
  const size_t inputs = seen.size();
  for (const auto& output : outputs_) {
    if (output->path().empty()) continue;
    const std::string id = identity(output->path());
    if (id.empty()) continue;
    const std::string named = output->role() + " " + output->path();
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i].first != id) continue;
      throw UsageError(i < inputs ? named + " is the input " + seen[i].second +
                                        ": an output never replaces an input"
                                  : named + " and " + seen[i].second + " are the same file");
    }
    seen.emplace_back(id, named);
  }
}

void OutputSet::commit() {
  std::vector<const OutputFile*> files;
  for (const auto& output : outputs_) {
    if (!output->path().empty()) files.push_back(output.get());
  }
  commitAll(files);
}

void writeOutput(const std::string& path, const std::string& text) {
  OutputFile file(path);
  file.text() = text;
  file.commit();
}
