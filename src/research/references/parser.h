// PARSER (Perruchet & Vinter, 1998, Journal of Memory and Language 39,
// 246-263): the chunking model of word segmentation, as a peer of the learner.
//
// State: the percept shaper, units (runs of one or more syllables) with
// weights, empty at first. One cycle, from the current position of the
// stream (the cycle of the authors' own software, which re-implementations
// reproduce to 0.001 on its output):
// 1. n, the percept's number of units: drawn uniformly over the parameters'
//    sizes, or the next of a replayed sequence.
// 2. Perception: n units one after another. A unit is the longest run of
//    syllables from the position that is a shaping unit (in the shaper with a
//    weight strictly above the threshold), or else one syllable. The percept
//    is their concatenation.
// 3. Strengthening, of the percept and, when it holds more than one unit, of
//    each of its units: a unit in the shaper gets the gain when its weight is
//    at least the threshold and the new unit weight when below; a unit not in
//    the shaper enters it with the new unit weight, but a syllable forgotten
//    for good (its weight once fell to 0 or below) never enters again. A
//    multi-syllable unit that was removed enters again like any new one.
// 4. Interference: for each unit of the percept that shapes (weight strictly
//    above the threshold), every other unit in the shaper loses interference
//    x (the occurrences, in that unit, of each of the shaping unit's
//    syllables, summed over the shaping unit's syllables).
// 5. Forgetting: every unit in the shaper loses the forgetting rate.
// 6. Every weight decided in 2-5 is that of the cycle's start; all changes
//    are applied at the cycle's end, units entering at that cycle neither
//    forget nor suffer interference in it, and every unit at 0 or below is
//    then removed.
//
// This project's extension: utterance boundaries (pauses). A percept never
// crosses one: it ends at the boundary with fewer units, the size drawn for
// it is used up, and the next cycle starts at the next utterance. (Frank et
// al., 2010, draw n again instead.)
//
// Where the definition is silent, this class chooses:
// - Weights. A unit's weight is the exact value of its history, entry plus
//   gains minus forgetting and interference, rounded once to a double: the
//   new unit weight x a + gain x g - forgetting x f - interference x i, with
//   a, g, f and i counted exactly (exact while each stays below 2^53). So a
//   weight does not depend on the order in which changes are added, and
//   every comparison (with the threshold, with 0) is made on that rounded
//   weight, the one reported: 1 + 0.5 - 10 x 0.05 is 1, at the threshold.
// - Ties. A unit whose weight equals the threshold does not shape perception
//   but, when perceived as a syllable of its own or as a percept, gets the
//   gain.
// - Repeats. A unit that a percept holds twice (ba + ba) is strengthened
//   twice and interferes twice; a unit entering enters once, with the new
//   unit weight, however many times the percept holds it.
// - Interference spares only the shaping unit itself: the other units of the
//   same percept and the percept itself lose it like any other.
// - A syllable forgotten for good is still perceived, as a unit of one
//   syllable, and a multi-syllable unit holding it may still enter.
// - A replayed sequence of sizes is used exactly: running out of it before
//   the stream's end is an error (InputError naming the sequence); sizes left
//   over are not. Replayed sizes need not lie within the parameters' range.
// - A drawn size is Random(seed).below(largest - smallest + 1) + smallest,
//   one draw a cycle (core/random.h: splitmix64, the same on every machine).
// A percept of several units never shapes (its first unit would have been
// taken at least that long), so only single units interfere.
//
// Cost. A cycle costs what its percept needs, whatever the shaper's size:
// units are kept in a trie of their syllables, and perception walks it along
// the stream, at most the longest unit's length a unit perceived; each
// syllable counts the interference its occurrences in shaping units have
// dealt (a unit's interference is read from its syllables' counts against
// their counts at its entry), and forgetting is read from the count of cycles
// since a unit's entry. Weights only fall between two strengthenings, so a
// unit whose weight is at 0 or below when next looked at fell there earlier
// and is removed then, as if at that cycle's end; units nobody looks at are
// swept once the cycles since the last sweep outnumber the units, a constant
// share of each cycle. A weight is compared from a double estimate with an
// error bound, and rounded exactly only near the compared value.
//
// Invariants, between calls:
// - every unit's trie node spells it; a node holds at most one unit; a node
//   neither holding a unit nor having children is removed;
// - a unit's interference is the sum of its syllables' hit counts minus its
//   base; its base is the same sum at its entry plus the hits its own
//   perceptions dealt it;
// - a syllable marked forgotten has no unit; a unit whose weight is at 0 or
//   below is dead, counted nowhere, and removed when next met.
//
// A Parser hears on one thread at a time; its const members change nothing
// and may run on several threads at once.
#ifndef SYLLEX_RESEARCH_REFERENCES_PARSER_H_
#define SYLLEX_RESEARCH_REFERENCES_PARSER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "research/formats/corpus.h"
#include "research/formats/segmentation.h"
#include "research/formats/summary.h"
#include "research/formats/test_items.h"
#include "research/references/pair_table.h"

class Random;

// Perruchet & Vinter (1998)'s defaults.
struct ParserParameters {
  int smallestPercept = 1;  // units in a percept, drawn uniformly
  int largestPercept = 3;
  double threshold = 1.0;  // a unit shapes perception only with a weight above it
  double newUnitWeight = 1.0;
  double gain = 0.5;
  double forgetting = 0.05;     // a cycle
  double interference = 0.005;  // a shared syllable, a cycle
};

// Throws UsageError naming the first parameter out of its range: sizes
// 1 <= smallest <= largest; a finite threshold; new unit weight, gain,
// forgetting and interference from 1e-290 to 1e290, or 0 but for the new
// unit weight: never negative, since weights must only fall between two
// strengthenings, and within the range where a weight is exact.
void checkParserParameters(const ParserParameters& parameters);

// Where each cycle's percept size comes from.
struct PerceptSizes {
  // Drawn: Random seeded with seed, one below() a cycle over the parameters'
  // sizes.
  static PerceptSizes drawn(uint64_t seed);
  // Replayed: exactly these sizes, one a cycle, in order. name (the file's)
  // is for messages, which give a size's 1-based position as its line.
  static PerceptSizes replayed(std::vector<int> sizes, std::string name);

  bool replay = false;
  uint64_t seed = 0;
  std::vector<int> sizes;
  std::string name;
};

// Where the percepts fell: one past each unit's last syllable, and one past
// each percept's last syllable, in stream order (every percept end is a unit
// end, every utterance end a percept end). Either is a corpus's wordEnds
// when the corpus was heard in one call.
struct Percepts {
  std::vector<size_t> unitEnds;
  std::vector<size_t> perceptEnds;
};

// A file of percept sizes to replay: one decimal integer a line, blanks
// around it allowed, blank lines skipped; each at least 1. Throws InputError
// naming the file and the line.
std::vector<int> parsePerceptSizes(const std::string& text, const std::string& name);

struct ParserUnit {
  std::vector<int> syllables;
  double weight = 0.0;
};

class Parser {
 public:
  // Throws UsageError for parameters out of range (checkParserParameters),
  // InputError for a replayed size below 1.
  Parser(const ParserParameters& parameters, const PerceptSizes& sizes);
  ~Parser();
  Parser(Parser&&) noexcept;
  Parser& operator=(Parser&&) noexcept;
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Hears a stream, cycle by cycle from its first syllable to its last;
  // another call hears more with the same shaper and the next sizes.
  // syllables are ids >= 0 (an inventory's indexes); utteranceEnds, one past
  // each utterance's last syllable, increase strictly and end at
  // syllables.size() (std::invalid_argument otherwise). The percepts are
  // added to percepts when given. progress, when given, hears (syllables
  // heard, syllables) between two cycles now and then and at the end; what it
  // throws ends the call there, the cycles before heard. Throws InputError
  // when a replayed sequence runs out; the cycles before stay heard.
  using Progress = std::function<void(size_t done, size_t total)>;
  void hear(const std::vector<int>& syllables, const std::vector<size_t>& utteranceEnds,
            Percepts* percepts = nullptr, const Progress& progress = Progress());
  void hear(const Corpus& corpus, Percepts* percepts = nullptr,
            const Progress& progress = Progress()) {
    hear(corpus.syllables, corpus.utteranceEnds, percepts, progress);
  }
  long cycles() const { return cycles_; }
  const ParserParameters& parameters() const { return parameters_; }
  const PerceptSizes& perceptSizes() const { return sizes_; }

  // The shaper: heaviest first, equal weights by their syllable ids in order.
  std::vector<ParserUnit> shaper() const;
  // A unit's weight; 0 when not in the shaper (an id < 0 is a syllable never
  // heard).
  double weight(const std::vector<int>& unit) const;
  // The sum of all weights, rounded once from its exact value.
  double totalWeight() const;
  // The units in the shaper: shaper().size() without building it.
  size_t shaperSize() const;
  // Each item's weight over the total weight (Frank et al., 2010's score);
  // 0 for an item not in the shaper.
  std::vector<double> scores(const std::vector<std::vector<int>>& items) const;
  // Whether the syllable's weight once fell to 0 or below.
  bool forgotten(int syllable) const;

  // Perceives syllables [begin, end) (one utterance) with the shaper as it
  // is, unit after unit, without changing it: adds one past each unit's last
  // syllable to unitEnds.
  void perceive(const std::vector<int>& syllables, size_t begin, size_t end,
                std::vector<size_t>* unitEnds) const;
  // The corpus (its own word ends ignored) with each utterance perceived so,
  // a unit a word; a corpus moved in is reused. Its syllable ids must be
  // those the parser heard (the same inventory).
  Corpus segment(Corpus corpus) const;

 private:
  struct Node {
    int parent;
    int syllable;
    int unit;      // -1: none
    int children;  // how many
  };
  struct Unit {
    int node;        // -1: a free slot
    int64_t born;    // the first cycle it forgets in
    int64_t raised;  // times it got the new unit weight, its entry included
    int64_t gained;  // times it got the gain
    int64_t base;    // see the invariants
  };
  // A run of the stream: a unit of the percept, or one entering.
  struct Held {
    size_t begin;
    int length;
    int unit;      // the shaping unit; -1 for a syllable taken alone
    int64_t hits;  // its syllables' hit count at the cycle's start
  };

  int nextSize(size_t position);
  // At most size units from position, none past end, added to held.
  void perceiveUnits(const std::vector<int>& syllables, size_t position, size_t end, int size,
                     std::vector<Held>* held) const;
  // Strengthening, interference and forgetting for the percept in held_.
  void cycle(const std::vector<int>& syllables);
  int child(int node, int syllable) const;
  int addChild(int node, int syllable);
  // The node spelling the syllables, -1 when none; *hits their hit count.
  int find(const int* syllables, size_t length, int64_t* hits) const;
  int64_t hitsOf(int node) const;
  std::vector<int> syllablesOf(int node) const;
  // The sign of the unit's weight minus value; hits: its syllables' count.
  int compare(const Unit& unit, int64_t hits, double value) const;
  double weightOf(const Unit& unit, int64_t hits) const;
  bool alive(int unit, int64_t hits) const { return compare(units_[unit], hits, 0.0) > 0; }
  void removeUnit(int unit);
  void sweep();

  ParserParameters parameters_;
  PerceptSizes sizes_;
  std::unique_ptr<Random> random_;  // drawn sizes
  size_t replayed_ = 0;             // replayed sizes used
  long cycles_ = 0;
  std::vector<Node> nodes_;  // node 0 is the root
  std::vector<int> freeNodes_;
  PairTable<int> children_;  // a node's children by (node, syllable)
  std::vector<Unit> units_;
  std::vector<int> freeUnits_;
  size_t liveSlots_ = 0;
  std::vector<int64_t> hits_;    // by syllable: hits dealt by shaping units
  std::vector<char> forgotten_;  // by syllable
  long lastSweep_ = 0;
  size_t sweepAfter_ = 0;
  // Scratch of a cycle.
  std::vector<Held> held_;
  std::vector<int> gains_;
  std::vector<int> raises_;
  std::vector<Held> entering_;
};

// A run of PARSER over a corpus, as syllex-parser and syllex.parser() make it.
// The segmentation, a word each:
//   online  a percept, as the corpus was heard: up to n units, never across
//           an utterance boundary;
//   final   a unit of the final shaper: each utterance perceived with it
//           (Parser::segment), without a limit of units.
struct ParserRun {
  Parser parser;
  SegmentationMode mode;
  Corpus segmentation;  // the corpus's inventory and utterances, with word ends
  double seconds;       // hearing and segmenting
};

// Hears the corpus (its own word ends ignored) with a new parser. Throws as
// Parser's constructor and hear() do; progress as hear()'s.
ParserRun runParser(Corpus corpus, const ParserParameters& parameters, const PerceptSizes& sizes,
                    SegmentationMode mode, const Parser::Progress& progress = Parser::Progress());

// A unit written as the learner's words are named (pa/bi/ku/): the texts of
// its syllable ids in inventory, each closed by "/".
std::string parserUnitName(const std::vector<int>& syllables,
                           const std::vector<std::string>& inventory);

// The shaper as TSV "unit weight syllables", heaviest first, units named as
// above.
std::string parserShaperTsv(const Parser& parser, const std::vector<std::string>& inventory);

// A test item's weight in the shaper and its score, the weight over the sum
// of all weights (Frank et al., 2010): both 0 for an item not in the shaper,
// one of a syllable never heard included.
struct ParserItemScore {
  TestItem item;
  double weight = 0.0;
  double score = 0.0;
};
// Items in gold form; inventory the syllables' texts by the parser's ids.
std::vector<ParserItemScore> parserItemScores(const Parser& parser,
                                              const std::vector<std::string>& inventory,
                                              const std::vector<TestItem>& items);
// TSV "item class weight score".
std::string parserItemsTsv(const std::vector<ParserItemScore>& scores);

// The run's JSON summary (formats/summary.h): parameters (percept sizes
// drawn: smallest_percept, largest_percept and seed, percept_sizes null;
// replayed: those null, percept_sizes the file's name), then cycles,
// shaper_units, total_weight, forgotten_syllables and words.
std::string parserSummaryJson(const ParserRun& run, const SummaryInput& input);

#endif  // SYLLEX_RESEARCH_REFERENCES_PARSER_H_
