/*
 * Counts and shows messages written line by line through an output stream. Characters reaching
 * Buffer::overflow are collected into lines, and each finished line goes to takeLine; finish hands
 * over a last line that has no newline. A line opening with ERREUR or ATTENTION begins a message,
 * and the lines after it belong to that message. A message whose first line was seen before is
 * counted but neither shown nor stored again, and repeats reports those seen at least twice.
 */
#include "research/learner/messages.h"

namespace {
bool startsMessage(const std::string& line) {
  return line.compare(0, 6, "ERREUR") == 0 || line.compare(0, 9, "ATTENTION") == 0;
}
}  // namespace

MessageTally::MessageTally(std::function<void(const std::string&)> show)
    : buffer_(this), stream_(&buffer_), show_(std::move(show)) {}

int MessageTally::Buffer::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  if (c == '\n') {
    owner_->takeLine(line);
    line.clear();
  } else {
    line += static_cast<char>(c);
  }
  return c;
}

void MessageTally::finish() {
  if (!buffer_.line.empty()) {
    takeLine(buffer_.line);
    buffer_.line.clear();
  }
}

void MessageTally::takeLine(const std::string& line) {
  // A line that no message has begun counts as a message of its own.
  if (startsMessage(line) || current_ < 0) {
    // Messages are keyed by their first line alone, and showing_ carries over to the lines that
    // follow, so a repeat's later lines are hidden even when they differ.
    auto found = index_.find(line);
    showing_ = found == index_.end();
    if (showing_) {
      found = index_.emplace(line, counts_.size()).first;
      counts_.push_back({"", 0});
    }
    current_ = static_cast<long>(found->second);
    ++counts_[current_].times;
  }
  if (!showing_) return;
  counts_[current_].text += line + "\n";
  if (show_) show_(line);
}

std::vector<std::string> MessageTally::repeats() const {
  std::vector<std::string> lines;
  for (const Count& count : counts_) {
    if (count.times < 2) continue;
    const std::string first = count.text.substr(0, count.text.find('\n'));
    lines.push_back("the message \"" + first + "\" came " + std::to_string(count.times) + " times");
  }
  return lines;
}
