// Runs of the program with hostile parameter files: giant lines, absurd item
// counts, missing lines, numbers beyond 32 bits, capacities of 0 and below.
#include "hostile_support.h"

namespace {

// Parameter files with giant lines, absurd item counts and missing lines.
TEST(HostileParameters, GiantLinesAbsurdCountsMissingLines) {
  std::vector<std::string> giantFirst = paramLines("2", "150", "25", {"ba/bi/"});
  giantFirst[0] = std::string(10u << 20, 'x');
  std::vector<std::string> count = paramLines("2");
  auto withCount = [&count](const std::string& value) {
    count[14] = value;
    return joinLines(count);
  };
  struct Case {
    const char* name;
    std::string param;
    std::string messages;  // standard output less the bar and memory warnings
    size_t items;          // target items written to the curves file
    bool mayWarn;          // capacities read as 0 or 1 may bring the memory warning
  };
  const Case cases[] = {
      {"10 MB first line", joinLines(giantFirst), "", 1, false},
      {"10 MB item name", params("2", "150", "25", {"ba/bi/" + std::string(10u << 20, 'z') + "/"}),
       "", 1, false},
      {"largest count", withCount("2147483647"), kBadItemCount + "2147483647\n", 0, false},
      {"negative count", withCount("-3"), kBadItemCount + "-3\n", 0, false},
      {"count above the limit", withCount("10001"), kBadItemCount + "10001\n", 0, false},
      {"count at the limit, names missing", withCount("10000"), "", 10000, false},
      {"count beyond 32 bits", withCount("99999999999999"), kBadItemCount + "2147483647\n", 0,
       false},
      {"count beyond 32 bits below zero", withCount("-99999999999999"),
       kBadItemCount + "-2147483648\n", 0, false},
      // Lines 4 to 15 read empty: capacities 0 and no items.
      {"three lines", "p\n2\nx\n", "", 0, true},
      // Without a final line feed, line 3 repeats: capacities 1, one item "1".
      {"three lines, no final line feed", "p\n2\n1", "", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("param03.tmp", c.param);
    box.write("corpus.tmp", kWords);
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    std::string messages = withoutBar(run.out);
    if (c.mayWarn) messages = withoutWarnings(messages);
    EXPECT_EQ(messages, c.messages);
    const std::string curves = box.read("graph03.tmp");
    EXPECT_EQ(curves.compare(0, 7, "curves\n"), 0);
    EXPECT_EQ(countOf(curves, "\n"), 1 + 10 * c.items);
    EXPECT_EQ(countOf(curves, "nan"), 0u);
    // Line 2 was read in every case: the final lexicon is written.
    EXPECT_TRUE(parseLexicon(box.read("result03.tmp")).wellFormed);
  }
}

// Number lines beyond 32 bits are clamped, not wrapped: each value below
// wraps to a small number that would show.
TEST(HostileParameters, OverflowingNumbersAreClamped) {
  const std::string noBoundary = repeat("ka/mi/po/", 30);
  struct Case {
    int line;
    std::string value;
    const std::string* corpus;
    bool steps;       // any step runs (the bar is drawn)
    bool resultKept;  // the earlier result file is left as it was
  };
  const Case cases[] = {
      // Focus capacity 2147483647: never full, so the input runs out in the
      // first focus and no step runs (wrapped, 4294967301 would give 5).
      {6, "99999999999999", &noBoundary, false, true},
      {6, "4294967301", &noBoundary, false, true},
      // Result mode 2147483647: no result file (wrapped: 1).
      {2, "4294967297", &kWords, true, true},
      {2, "99999999999999", &kWords, true, true},
      // Memory capacity 2147483647: never trimmed, no warning (wrapped: 0).
      {5, "4294967296", &kWords, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.value);
    Sandbox box;
    std::vector<std::string> lines = paramLines("1");
    lines[c.line - 1] = c.value;
    box.write("param03.tmp", joinLines(lines));
    box.write("corpus.tmp", *c.corpus);
    box.write("result03.tmp", "earlier result\n");
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    EXPECT_EQ(withoutBar(run.out), "");
    EXPECT_EQ(run.out.empty(), !c.steps);
    EXPECT_EQ(box.read("result03.tmp") == "earlier result\n", c.resultKept);
    EXPECT_EQ(box.read("graph03.tmp"), "curves\n");
  }
}

// Capacities of 0 and below: the memory is emptied after every step, so its
// list keeps restarting from an empty state (the warning), and no pair can
// recur in it, so no chunk is made; the lexicon ends with the three
// syllables, each of frequency 1 among a total of 3.
TEST(HostileCapacities, ZeroAndNegative) {
  struct Case {
    const char* stimuli;
    const char* focus;
  };
  const Case cases[] = {
      {"0", "25"}, {"-1", "25"}, {"-99999999999999", "25"}, {"0", "0"}, {"-7", "-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("memory ") + c.stimuli + ", focus " + c.focus);
    Sandbox box;
    box.write("param03.tmp", params("2", c.stimuli, c.focus));
    box.write("corpus.tmp", repeat("ka/mi/po/", 30));
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    const std::string messages = withoutBar(run.out);
    EXPECT_GE(countOf(messages, kShiftWarning), 1u);
    EXPECT_EQ(messages, repeat(kShiftWarning, countOf(messages, kShiftWarning)));
    EXPECT_EQ(box.read("result03.tmp"), " 3 \nka/\n 1.58496 \nmi/\n 1.58496 \npo/\n 1.58496 \n");
    EXPECT_EQ(box.read("graph03.tmp"), "curves\n");
  }
}

}  // namespace
