/*
 * Checks that MessageTally, fed text through its stream, hands each distinct message and its
 * detail lines to the callback on the first arrival only, and counts every arrival under that
 * first text. Later arrivals are matched by their first line, even when their details differ.
 */
#include "research/learner/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A message with its detail lines is told once; its later arrivals, whatever
// their details, are counted.
TEST(MessagesTest, EachMessageIsShownOnceAndCounted) {
  std::vector<std::string> shown;
  MessageTally tally([&shown](const std::string& line) { shown.push_back(line); });
  tally.stream() << "ERREUR : calcul du gain incorrect.\n(N=28)\n"
                 << "ATTENTION : shiftUp\n"
                 << "ERREUR : calcul du gain incorrect.\n(N=29)\n"
                 << "ERREUR : calcul du gain incorrect.\n(N=30)\n"
                 << "ERREUR : autre";
  // The last message has no closing line end, and the shown lines and counts are only checked
  // after finish().
  tally.finish();
  EXPECT_EQ(shown, (std::vector<std::string>{"ERREUR : calcul du gain incorrect.", "(N=28)",
                                             "ATTENTION : shiftUp", "ERREUR : autre"}));
  ASSERT_EQ(tally.counts().size(), 3u);
  EXPECT_EQ(tally.counts()[0].text, "ERREUR : calcul du gain incorrect.\n(N=28)\n");
  // The three arrivals have details N=28, 29 and 30, yet they count as one message.
  EXPECT_EQ(tally.counts()[0].times, 3);
  EXPECT_EQ(tally.repeats(),
            (std::vector<std::string>{
                "the message \"ERREUR : calcul du gain incorrect.\" came 3 times"}));
}

}  // namespace
