#include "research/core/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "research/core/errors.h"

namespace {

[[noreturn]] void cannotRead(const std::string& name, int error) {
  throw InputError(name, 0, std::string("cannot read: ") + std::strerror(error));
}

// Reads 64 KiB at a time until read returns 0; a read cut short by a signal (EINTR) is retried
// rather than taken as the end.
std::string readAll(int fd, const std::string& name) {
  std::string text;
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return text;
    if (got < 0) {
      if (errno == EINTR) continue;
      cannotRead(name, errno);
    }
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

std::string inputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string readInput(const std::string& path) {
  const std::string name = inputName(path);
  std::string text;
  if (path == "-") {
    text = readAll(STDIN_FILENO, name);
  } else {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) cannotRead(name, errno);
    struct stat status;
    // Opening a folder read-only can succeed, so fstat checks for one; if fstat itself fails, the
    // read goes ahead.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(fd);
      cannotRead(name, EISDIR);
    }
    // The descriptor is closed before a read error is rethrown, so it is not left open.
    try {
      text = readAll(fd, name);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
  }
  skipByteOrderMark(&text);
  return text;
}

void skipByteOrderMark(std::string* text) {
  if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
}
