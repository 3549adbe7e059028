#include "commands/output.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <unordered_map>

#include "research/core/random.h"

namespace {

// ---- Temporary files that signals remove.

// The handler may only read what is already there: blocks of pointers to
// paths copied in beforehand, chained as they are needed, never freed, so
// that any number of files can be registered and a handler that runs while
// another block is added still walks a valid chain.
constexpr int kBlockSlots = 1024;
struct Block {
  std::atomic<char*> paths[kBlockSlots] = {};
  std::atomic<Block*> next{nullptr};
};
Block firstBlock;
// Where the last path went: the search for a free slot starts there, so that
// registering n paths costs n, not n^2. Slots freed behind it stay free.
std::atomic<Block*> currentBlock{&firstBlock};
std::once_flag handlersInstalled;
const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void removePending(int signalNumber) {
  for (Block* block = &firstBlock; block != nullptr; block = block->next.load()) {
    for (std::atomic<char*>& slot : block->paths) {
      if (char* path = slot.load()) ::unlink(path);
    }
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

}  // namespace

std::atomic<char*>* removeOnSignal(const std::string& path) {
  std::call_once(handlersInstalled, installHandlers);
  char* copy = ::strdup(path.c_str());
  if (copy == nullptr) return nullptr;
  for (Block* block = currentBlock.load();;) {
    for (std::atomic<char*>& slot : block->paths) {
      char* expected = nullptr;
      if (slot.compare_exchange_strong(expected, copy)) {
        currentBlock.store(block);
        return &slot;
      }
    }
    Block* next = block->next.load();
    if (next == nullptr) {
      Block* fresh = new (std::nothrow) Block;
      if (fresh == nullptr) {
        std::free(copy);
        return nullptr;
      }
      if (block->next.compare_exchange_strong(next, fresh)) {
        next = fresh;
      } else {
        delete fresh;  // another thread chained one first: use it
      }
    }
    block = next;
  }
}

void forgetOnSignal(std::atomic<char*>* slot) {
  if (slot != nullptr) std::free(slot->exchange(nullptr));
}

std::string createTemporaryFile(const std::string& directory, int* fd, std::atomic<char*>** slot) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = [] {
    uint64_t value =
        static_cast<uint64_t>(::getpid()) << 32 ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(&value), sizeof value);
    return value;
  }();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // splitmix64 over a seed and a counter: names no other process guesses.
    uint64_t z = Random(seed + 0x9e3779b97f4a7c15ULL * counter.fetch_add(1)).next();
    std::string name = directory + "/.syllex-";
    for (int i = 0; i < 6; ++i, z /= 62) name += kLetters[z % 62];
    // Registered before it exists, so that no signal can leave it behind.
    *slot = removeOnSignal(name);
    if (*slot == nullptr) {
      errno = ENOMEM;
      break;
    }
    *fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (*fd >= 0) return name;
    const int error = errno;
    forgetOnSignal(*slot);
    *slot = nullptr;
    errno = error;
    if (error != EEXIST) break;
  }
  *fd = -1;
  return "";
}

namespace {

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
  std::atomic<char*>* slot = nullptr;
  std::string backup;  // a second name of the replaced file, to undo with
  std::atomic<char*>* backupSlot = nullptr;
};

void discard(std::vector<Staged>& staged) {
  for (Staged& s : staged) {
    if (!s.temporary.empty()) ::unlink(s.temporary.c_str());
    forgetOnSignal(s.slot);
    s.slot = nullptr;
    if (!s.backup.empty()) ::unlink(s.backup.c_str());
    forgetOnSignal(s.backupSlot);
    s.backupSlot = nullptr;
  }
}

void writeTemporary(Staged& s) {
  int fd;
  // A short name whatever the target's, so that names up to the file
  // system's limit work.
  const std::string name = createTemporaryFile(directoryOf(s.target.path), &fd, &s.slot);
  if (fd < 0) fail(s.file->path(), errno);
  s.temporary = name;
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
  std::atomic<char*>* slot = nullptr;
  const std::string name = createTemporaryFile(directoryOf(s.target.path), &fd, &slot);
  if (fd < 0) return;
  ::close(fd);
  // The name stays registered while it is free and once it is the link.
  ::unlink(name.c_str());
  if (::link(s.target.path.c_str(), name.c_str()) != 0) {
    forgetOnSignal(slot);
    return;
  }
  s.backup = name;
  s.backupSlot = slot;
}

// Puts back what the first done renames replaced.
void undo(std::vector<Staged>& staged, size_t done) {
  for (size_t i = 0; i < done; ++i) {
    Staged& s = staged[i];
    if (s.target.kind != Target::kFile || s.target.status.st_nlink > 1) continue;
    if (!s.backup.empty()) {
      ::rename(s.backup.c_str(), s.target.path.c_str());
      forgetOnSignal(s.backupSlot);
      s.backupSlot = nullptr;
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
      forgetOnSignal(s.slot);
      s.slot = nullptr;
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
  // Each identity to the first "role path" that has it, and whether that is
  // an input: one lookup an output, so that thousands of outputs cost little.
  std::unordered_map<std::string, std::pair<std::string, bool>> seen;
  for (const Input& input : inputs_) {
    const std::string id = identity(input.path);
    if (!id.empty()) seen.emplace(id, std::make_pair(input.role + " " + input.path, true));
  }
  for (const auto& output : outputs_) {
    if (output->path().empty()) continue;
    const std::string id = identity(output->path());
    if (id.empty()) continue;
    const std::string named = output->role() + " " + output->path();
    const auto found = seen.emplace(id, std::make_pair(named, false));
    if (found.second) continue;
    const auto& [first, input] = found.first->second;
    throw UsageError(input
                         ? named + " is the input " + first + ": an output never replaces an input"
                         : named + " and " + first + " are the same file");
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

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signalNumber : kCleanedSignals) sigaddset(&held, signalNumber);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
