// The engine's messages, each told once.
//
// On some inputs the engine says the same thing at every step of a run, tens
// of thousands of times. A message is a line that begins with "ERREUR" or
// "ATTENTION" together with the lines that follow it up to the next such line
// (the figures of a failed gain, say); two messages are the same when their
// first lines are. A MessageTally is the stream to give the engine: the lines
// of a message's first arrival go to show, as they come; later arrivals are
// only counted.
#ifndef SYLLEX_RESEARCH_LEARNER_MESSAGES_H_
#define SYLLEX_RESEARCH_LEARNER_MESSAGES_H_

#include <functional>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

class MessageTally {
 public:
  explicit MessageTally(std::function<void(const std::string& line)> show =
                            std::function<void(const std::string&)>());
  MessageTally(const MessageTally&) = delete;
  MessageTally& operator=(const MessageTally&) = delete;

  std::ostream& stream() { return stream_; }
  // Takes a last line that has no end yet.
  void finish();

  struct Count {
    std::string text;  // the first arrival's lines, each ended by "\n"
    long times = 0;
  };
  // The distinct messages in order of first arrival.
  const std::vector<Count>& counts() const { return counts_; }
  // "the message "FIRST LINE" came N times", one line for each message that
  // came more than once; empty when none did.
  std::vector<std::string> repeats() const;

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(MessageTally* owner) : owner_(owner) {}
    int overflow(int c) override;
    std::string line;

   private:
    MessageTally* owner_;
  };
  void takeLine(const std::string& line);

  Buffer buffer_;
  std::ostream stream_;
  std::function<void(const std::string&)> show_;
  std::vector<Count> counts_;
  std::map<std::string, size_t> index_;
  long current_ = -1;  // the message the lines now belong to
  bool showing_ = false;
};

#endif  // SYLLEX_RESEARCH_LEARNER_MESSAGES_H_
