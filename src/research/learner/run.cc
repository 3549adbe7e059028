/*
 * Runs a Learner over a corpus and turns what it learned into a segmentation, a lexicon, curves
 * and a summary, then formats those as TSV and JSON. learnCorpus checks the inventory size, builds
 * the learner on the caller's message stream, loads the syllables and steps the learner to the
 * input's end through learnOnline. Word ends then come from those steps (online) or from
 * segmentFinal, which factorizes each utterance with the final lexicon. The learner stays in the
 * Run, so its lexicon and curves are read after learning, and lexiconTsv, curvesTsv and
 * summaryJson only format what a Run holds.
 */
#include "research/learner/run.h"

#include <chrono>

#include "model/input_format.h"
#include "research/core/json.h"
#include "research/core/numbers.h"
#include "research/formats/summary.h"

namespace {

// Word ends from the steps' consumed chunks, then from the last focus. Steps
// go unrecorded: a record copies the whole focus, which may span the input.
std::vector<size_t> learnOnline(Learner& learner, long total,
                                const std::function<void(long, long)>& progress) {
  // Ends are cumulative syllable positions in the whole stream, not positions within an utterance.
  std::vector<size_t> wordEnds;
  while (learner.step(nullptr)) {
    // Each step's end is the consumed count after it: steps consuming 3 and then 2 syllables give
    // ends 3 and 5.
    wordEnds.push_back(static_cast<size_t>(learner.consumedSyllables()));
    // Cheap enough to ask often; the caller decides when to draw.
    if (progress && (learner.steps() & 1023) == 0) progress(learner.consumedSyllables(), total);
  }
  // The chunks still in the focus follow the consumed ones: with 10 consumed and leftover chunks
  // of 2 and 3 syllables, the last ends are 12 and 15.
  size_t position = static_cast<size_t>(learner.consumedSyllables());
  for (int id : learner.leftover()) {
    position += static_cast<size_t>(learner.syllableCount(id));
    wordEnds.push_back(position);
  }
  return wordEnds;
}

// Positions restart at each utterance's start, so every end is absolute in the stream and ends
// never cross an utterance.
std::vector<size_t> segmentFinal(const Corpus& corpus, const Learner& learner) {
  const std::vector<int>& ids = learner.syllableIds();
  std::vector<size_t> wordEnds;
  std::vector<int> utterance;
  size_t start = 0;
  for (size_t end : corpus.utteranceEnds) {
    utterance.clear();
    // ids is indexed by the corpus's syllable values and gives the learner's own id for each,
    // which is what factorize works on.
    for (size_t i = start; i < end; ++i) utterance.push_back(ids[corpus.syllables[i]]);
    size_t position = start;
    // An utterance starting at 7 factorized into pieces of 2 and 1 syllables gives ends 9 and 10.
    for (int piece : learner.factorize(utterance)) {
      position += static_cast<size_t>(learner.syllableCount(piece));
      wordEnds.push_back(position);
    }
    start = end;
  }
  return wordEnds;
}

}  // namespace

// At exactly kMaxSyllables distinct syllables the corpus passes; one more throws.
void checkLearnable(const Corpus& corpus, const std::string& name) {
  const long distinct = static_cast<long>(corpus.inventory.size());
  if (distinct > kMaxSyllables) {
    throw InputError(name, 0,
                     std::to_string(distinct) + " distinct syllables, more than the " +
                         std::to_string(kMaxSyllables) + " the lexicon holds");
  }
}

Run learnCorpus(const Corpus& corpus, const RunOptions& options, const std::string& name,
                std::ostream& messages, const std::function<void(long, long)>& progress) {
  // Checked before any learner is built, so an oversized corpus costs nothing.
  checkLearnable(corpus, name);
  const long distinct = static_cast<long>(corpus.inventory.size());
  // The timer starts after the check and covers loading, learning, segmenting and copying out the
  // results.
  const auto started = std::chrono::steady_clock::now();
  Run run;
  run.learner.reset(new Learner(options.parameters, messages));
  Learner& learner = *run.learner;
  learner.loadSyllables(corpus.inventory, corpus.syllables, corpus.utteranceEnds,
                        corpus.lastUtteranceOpen);
  const long total = static_cast<long>(corpus.syllables.size());
  // Learning always runs through every step, even in final mode, where these word ends are then
  // dropped.
  std::vector<size_t> online = learnOnline(learner, total, progress);
  // Reports completion even when the step count at the end was not a multiple of 1024 and the loop
  // made no last report.
  if (progress) progress(total, total);

  run.segmentation.inventory = corpus.inventory;
  run.segmentation.syllables = corpus.syllables;
  run.segmentation.utteranceEnds = corpus.utteranceEnds;
  run.segmentation.utteranceLines = corpus.utteranceLines;
  // In online mode the step ends are moved in rather than copied.
  run.segmentation.wordEnds =
      options.mode == SegmentationMode::kFinal ? segmentFinal(corpus, learner) : std::move(online);
  run.lexicon = learner.lexicon();
  run.curves = learner.curves();

  RunSummary& summary = run.summary;
  summary.input = name;
  summary.memory = options.parameters.memory;
  summary.focus = options.parameters.focus;
  summary.targets = options.parameters.targets;
  summary.mode = options.mode;
  summary.syllables = total;
  summary.distinctSyllables = distinct;
  summary.utterances = static_cast<long>(corpus.utteranceEnds.size());
  summary.steps = learner.steps();
  summary.lexiconSize = static_cast<long>(run.lexicon.size());
  // With a lexicon of 120 entries and 40 terminals, 80 composites are alive; created counts every
  // chunk the learner ever made beyond the terminals.
  summary.compositesAlive = summary.lexiconSize - learner.terminalCount();
  summary.compositesCreated = learner.chunkCount() - learner.terminalCount();
  summary.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return run;
}

// Rows follow the lexicon's own order, ranked from 1.
std::string lexiconTsv(const std::vector<LexiconEntry>& lexicon) {
  std::string tsv = "rank\tword\tcodelength\tfrequency\tsyllables\tid\n";
  long rank = 0;
  for (const LexiconEntry& entry : lexicon) {
    tsv += std::to_string(++rank) + '\t' + entry.word + '\t' + exactNumber(entry.codelength) +
           '\t' + std::to_string(entry.frequency) + '\t' + std::to_string(entry.syllables) + '\t' +
           std::to_string(entry.id) + '\n';
  }
  return tsv;
}

// One row per block value of each curve in turn, blocks numbered from 1: a curve with 3 values
// gives blocks 1, 2, 3.
std::string curvesTsv(const std::vector<TargetCurve>& curves) {
  std::string tsv = "target\tblock\tvalue\n";
  for (const TargetCurve& curve : curves) {
    for (size_t block = 0; block < curve.blocks.size(); ++block) {
      tsv += wordOfName(curve.name) + '\t' + std::to_string(block + 1) + '\t' +
             exactNumber(curve.blocks[block]) + '\n';
    }
  }
  return tsv;
}

std::string summaryJson(const RunSummary& summary) {
  Json targets = Json::array();
  // Targets are written through wordOfName, as in curvesTsv, so both outputs name a target the
  // same way.
  for (const std::string& target : summary.targets) targets.push(Json::string(wordOfName(target)));
  Json parameters = Json::object()
                        .add("memory", Json::integer(summary.memory))
                        .add("focus", Json::integer(summary.focus))
                        .add("targets", std::move(targets))
                        .add("segmentation", Json::string(choiceName(summary.mode)));
  // The input's counts and the learner's four counts go to runSummaryJson, which lays out the
  // shared summary shape.
  return runSummaryJson(
      std::move(parameters),
      {summary.input, summary.syllables, summary.distinctSyllables, summary.utterances},
      {{"steps", Json::integer(summary.steps)},
       {"lexicon_size", Json::integer(summary.lexiconSize)},
       {"composites_alive", Json::integer(summary.compositesAlive)},
       {"composites_created", Json::integer(summary.compositesCreated)}},
      summary.seconds);
}
