/*
 * Runs the experiment battery and writes its tables. Each (experiment, condition, learner) is a
 * job that builds a seeded language, trains every model on its stream, scores every word-foil
 * trial and returns one outcome per model. parallelFor spreads the jobs over threads, which share
 * an atomic stop flag that a job's error or a throwing progress callback sets. runBattery then
 * stores the outcomes model-major, so model m's learners start at m times the job count. Next come
 * fitModels, summarizeConditions, describeModels, fitReferences and summarizeLengths, in that
 * order, because the later ones read the likelihoods and accuracies fitModels writes. The TSV
 * writers walk the battery's vectors in the order these steps filled them.
 */
#include "research/experiments/experiment.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "research/core/numbers.h"
#include "research/experiments/agreement.h"
#include "research/learner/item_measures.h"
#include "research/learner/run.h"

namespace {

// Separate sequences drawn from a learner's seed, beside its language's.
enum Stream : uint64_t { kCapacityStream = 11, kTrialStream = 12, kBootstrapStream = 13 };

// The learner seed is XORed with the stream number times a constant, and the first draw of a
// Random seeded with the result is taken. The capacity, trial and bootstrap sequences thus differ
// from each other and from the language, which is seeded with the learner seed itself.
uint64_t streamSeed(uint64_t seed, Stream stream) {
  Random mixer(seed ^ (stream * 0xa0761d6478bd642fULL));
  return mixer.next();
}

// NaN prints as NA in every table, and other values print through exactNumber.
std::string number(double value) { return std::isnan(value) ? "NA" : exactNumber(value); }

// A standard normal deviate (Box-Muller), from two uniforms in (0, 1].
double normal(Random& random) {
  // Shifting right by 11 keeps 53 bits, and adding 1 before scaling by 2^-53 puts u in (0, 1].
  // log(u1) is therefore never log 0: the smallest draw gives 2^-53.
  const double u1 = (static_cast<double>(random.next() >> 11) + 1) * 0x1.0p-53;
  const double u2 = (static_cast<double>(random.next() >> 11) + 1) * 0x1.0p-53;
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

// A draw outside [1, kMaxCapacity] is drawn again; the model's ranges
// (models.h) keep a draw inside at least a third of the time.
int capacity(double mean, double sd, Random& random) {
  // Rejection sampling. The condition is written as !(in range) so that a NaN draw is also
  // redrawn. std::lround rounds halves away from zero, so 3.5 becomes 4, and the result stays
  // within [1, kMaxCapacity].
  double x;
  do {
    x = mean + sd * normal(random);
  } while (!(x >= 1 && x <= static_cast<double>(kMaxCapacity)));
  return static_cast<int>(std::lround(x));
}

// ---- One simulated learner -------------------------------------------------

struct Job {
  // Indices into the experiments vector and the experiment's conditions, plus the learner seed
  // from learnerSeed.
  size_t experiment, condition;
  uint64_t seed;
};

struct JobResult {
  // runBattery reads outcomes[m] for every model m, so a job that finishes holds exactly one
  // outcome per model, in model order.
  std::vector<LearnerOutcome> outcomes;  // one a model
  std::vector<int> syllables;            // each trial's word length
  // Filled only when options.keep is set.
  KeptLearner kept;
  std::string messages;
  // Set when the job failed. runBattery rethrows it on the calling thread after all threads are
  // joined.
  std::exception_ptr error;
};

// Thrown into a learner's run when the battery stops: an interrupt, or
// another learner's error. A long stream then ends within a few thousand
// steps instead of at its end.
struct Stopped {};
using Check = std::function<void(long, long)>;

std::string where(const Experiment& experiment, const Condition& condition) {
  // The prefix for messages, in the form experiment name, then ", condition " and the condition
  // name.
  return experiment.name + ", condition " + condition.name;
}

// A design's tokens, every word's count together (in a double: counts given
// may add up beyond a long).
double designTokens(const LanguageOptions& options) {
  // Without per-word frequencies, the design's token count stands. Otherwise the counts are summed
  // in a double so that large counts cannot overflow.
  if (options.frequencies.empty()) return static_cast<double>(options.tokens);
  double total = 0;
  for (long count : options.frequencies) total += static_cast<double>(count);
  return total;
}

// The design cut to a fraction of its tokens, or false when the cut holds no
// token (no whole sentence).
bool cutDesign(LanguageOptions options, double fraction, LanguageOptions* cut) {
  // options is a copy, so the caller's design is untouched.
  options.allowUnheard = true;
  long total = 0;
  if (!options.frequencies.empty()) {
    for (long& count : options.frequencies) {
      // Each count is rounded separately. A count of 10 at fraction 0.25 becomes llround(2.5) = 3,
      // so the cut total can differ from fraction times the whole.
      count = std::llround(fraction * static_cast<double>(count));
      total += count;
    }
  } else {
    options.tokens = std::llround(fraction * static_cast<double>(options.tokens));
    total = options.tokens;
  }
  if (options.stream == StreamRule::kSentences && options.boundaryEvery > 0) {
    // Sentence streams keep only whole sentences. A total of 7 with boundaryEvery 3 becomes 6, and
    // a total of 2 becomes 0, which makes the function return false.
    total = total / options.boundaryEvery * options.boundaryEvery;
  }
  *cut = options;
  // *cut is written even when false is returned. Callers use it only on true.
  return total > 0;
}

// An item's syllables as ids of a syllable table; -1 for one not in it.
std::vector<int> idsOf(const Word& item, const std::unordered_map<std::string, int>& ids) {
  // learnerScores throws on the -1 of a syllable missing from the table, while tpScores passes it
  // on to the TP model.
  std::vector<int> out;
  out.reserve(item.size());
  for (const std::string& syllable : item) {
    const auto found = ids.find(syllable);
    out.push_back(found == ids.end() ? -1 : found->second);
  }
  return out;
}

// The items of a set, words then foils, as ids of the stream's inventory.
struct Items {
  // words[i] and foils[i] stand for set.words[i] and set.foils[i]. runJob fills them in that
  // order, and the trial indices rely on it.
  std::vector<std::vector<int>> words, foils;
};

// Each item's graded score under one model: bits (lower is better) or a
// positive score (higher is better).
struct Scores {
  // words[i] and foils[i] line up with the test set's words and foils. kind tells costOf and
  // luceOf how to read the values.
  ScoreKind kind = ScoreKind::kBits;
  std::vector<double> words, foils;
};

// Draws the learner's memory and focus from the seed and records them in the outcome. It then
// trains on the stream, polling check so that a Stopped can end a long run early, and scores every
// item by itemBits.
Scores learnerScores(const Model& model, const Corpus& corpus, const TestSet& set,
                     const Items& items, uint64_t seed, LearnerOutcome* outcome,
                     std::ostream& messages, const Check& check) {
  RunOptions run;
  run.parameters = learnerCapacities(model, seed);
  outcome->memory = run.parameters.memory;
  outcome->focus = run.parameters.focus;
  const Run learned = learnCorpus(corpus, run, "stream", messages, check);
  // The stream's ids to the learner's, once a syllable.
  std::vector<int> learnerId(corpus.inventory.size());
  for (size_t s = 0; s < learnerId.size(); ++s) {
    // Maps each stream syllable to the learner's id once, so scoring an item only indexes this
    // table.
    learnerId[s] = learned.learner->syllableId(corpus.inventory[s]);
  }
  const auto bits = [&](const std::vector<int>& ids, const Word& item) {
    std::vector<int> syllables;
    for (int id : ids) {
      // Both -1 (not in the stream) and a learner id of 0 or below count as never heard. The
      // LanguageError this throws becomes an InputError naming the condition and seed in runJob.
      if (id < 0 || learnerId[id] <= 0) {
        throw LanguageError("test item " + goldForm(item) + " was never heard");
      }
      syllables.push_back(learnerId[id]);
    }
    return itemBits(*learned.learner, syllables);
  };
  Scores scores;
  for (size_t w = 0; w < items.words.size(); ++w) {
    scores.words.push_back(bits(items.words[w], set.words[w]));
  }
  for (size_t f = 0; f < items.foils.size(); ++f) {
    scores.foils.push_back(bits(items.foils[f], set.foils[f]));
  }
  return scores;
}

// trained: null when the cut design holds no token.
Scores tpScores(const Model& model, const Corpus* trained, const Corpus& stream,
                const Items& items) {
  // A mutual-information measure is reported as bits, negated so that lower is better. Every other
  // measure is a positive score.
  const bool bits = model.tp.measure == TpMeasure::kMutualInformation;
  Scores scores;
  scores.kind = bits ? ScoreKind::kBits : ScoreKind::kPositive;
  // A cut holding no token scores every item 0. Every word-foil pair then ties, and luceOf gives
  // 0.5 for each.
  if (!trained) {
    scores.words.assign(items.words.size(), 0);
    scores.foils.assign(items.foils.size(), 0);
    return scores;
  }
  const TransitionalModel tp(*trained);
  // The stream's ids to the model's: the same when trained on the stream.
  std::vector<int> id(stream.inventory.size());
  for (size_t s = 0; s < id.size(); ++s) {
    // Trained on the stream itself, the ids are the same. A cut corpus has its own inventory, so
    // its ids are looked up by syllable text.
    id[s] = trained == &stream ? static_cast<int>(s) : tp.syllableId(stream.inventory[s]);
  }
  const auto score = [&](const std::vector<int>& ids) {
    std::vector<int> syllables;
    for (int s : ids) syllables.push_back(s < 0 ? -1 : id[s]);
    double value = 0;
    // An item the model cannot score gets the worst value: -inf, which the negation below turns
    // into +inf bits, or a score of 0.
    if (!tp.scoreIds(syllables, model.tp, &value)) value = bits ? -INFINITY : 0;
    return bits ? -value : value;
  };
  for (const auto& item : items.words) scores.words.push_back(score(item));
  for (const auto& item : items.foils) scores.foils.push_back(score(item));
  return scores;
}

Scores parserScores(const Model& model, const Corpus& corpus, const Items& items, uint64_t seed,
                    const Check& check) {
  // The parser's percept sizes are drawn from the learner seed, so the same learner always gets
  // the same sizes.
  Parser parser(model.parser, PerceptSizes::drawn(seed));
  parser.hear(corpus, nullptr, check);
  Scores scores;
  scores.kind = ScoreKind::kPositive;
  scores.words = parser.scores(items.words);
  scores.foils = parser.scores(items.foils);
  return scores;
}

// The cost a hard choice compares: bits, or minus the score.
double costOf(double value, ScoreKind kind) { return kind == ScoreKind::kBits ? value : -value; }

// Luce's rule at tau 1: 2^-bits, or the scores, as choice strengths.
double luceOf(double word, double foil, ScoreKind kind) {
  // Equal costs are a coin, infinite ones (two items never heard) included.
  if (word == foil) return 0.5;
  // For bits, Luce's rule is delegated to luceProbability. For positive scores it is the word's
  // share: scores 3 and 1 give 0.75. Two zero scores are already caught by the tie above.
  if (kind == ScoreKind::kBits) return luceProbability(word, foil);
  return word / (word + foil);
}

JobResult runJob(const Job& job, const std::vector<Experiment>& experiments,
                 const std::vector<Model>& models, const std::vector<double>& fractions,
                 const BatteryOptions& options, double learnersInAll,
                 const std::atomic<bool>& stop) {
  JobResult result;
  // Polled by long runs. Once stop is set, the next poll throws Stopped, and runJob catches it
  // below and returns without outcomes.
  const Check check = [&stop](long, long) {
    if (stop) throw Stopped();
  };
  const Experiment& experiment = experiments[job.experiment];
  const Condition& condition = experiment.conditions[job.condition];
  try {
    LanguageOptions languageOptions = condition.design.language;
    languageOptions.seed = job.seed;
    if (languageOptions.frequencies.empty()) languageOptions.balanced = true;
    const Language language = makeLanguage(languageOptions);
    const TestSet set = languageTestSet(language, condition.design.foils, job.seed);
    // The pairs are counted before they are made: a design of thousands of
    // words would hold millions.
    const size_t all = countChoicePairs(set);
    // A test set with no word-foil pair of equal length has no trial to score.
    if (all == 0) throw LanguageError("no word and foil of the same length");
    // options.trials of 0 means every pair is a trial.
    const size_t trials = options.trials > 0 ? static_cast<size_t>(options.trials) : all;
    // learnersInAll is the battery's job count. For example, 100 trials over 240 jobs and 3 models
    // keep 72000 trial scores, checked against kMaxTrialScores.
    if (all > static_cast<size_t>(kMaxTrials) ||
        static_cast<double>(trials) * learnersInAll * static_cast<double>(models.size()) >
            kMaxTrialScores) {
      throw UsageError(where(experiment, condition) + ": " + std::to_string(all) +
                       " word-foil pairs and " + std::to_string(trials) +
                       " trials a learner, over the budgets of " + std::to_string(kMaxTrials) +
                       " pairs a learner and " + exactNumber(kMaxTrialScores) +
                       " trials kept in a run (over the models and learners)");
    }
    std::vector<ChoicePair> pairs = choicePairs(set);
    if (options.trials > 0) {
      // The draw uses its own stream, so choosing trials does not shift the language's or the
      // capacities' random sequences.
      pairs = drawTrials(pairs, options.trials, streamSeed(job.seed, kTrialStream));
    }
    const Corpus corpus = languageCorpus(language);
    std::unordered_map<std::string, int> ids;
    // Syllable text to stream index. The test items are translated once here and reused by every
    // model.
    for (size_t s = 0; s < corpus.inventory.size(); ++s) {
      ids.emplace(corpus.inventory[s], static_cast<int>(s));
    }
    Items items;
    for (const Word& word : set.words) items.words.push_back(idsOf(word, ids));
    for (const Word& foil : set.foils) items.foils.push_back(idsOf(foil, ids));

    // Each cut design once, for the TP models trained on it.
    std::vector<Corpus> cuts(fractions.size());
    std::vector<bool> holds(fractions.size(), false);
    // Each distinct fraction's cut corpus is built once per job and shared by every TP model
    // trained on that fraction.
    for (size_t k = 0; k < fractions.size(); ++k) {
      LanguageOptions cut;
      holds[k] = cutDesign(languageOptions, fractions[k], &cut);
      if (holds[k]) cuts[k] = languageCorpus(makeLanguage(cut));
    }
    if (options.keep) {
      result.kept = {job.experiment,     job.condition,        job.seed,
                     toGoldText(corpus), pairsTsv(set, pairs), {}};
      for (size_t k = 0; k < fractions.size(); ++k) {
        // A cut with no token is kept as an empty text, so kept.cut stays aligned with fractions.
        result.kept.cut.push_back(holds[k] ? toGoldText(cuts[k]) : "");
      }
    }
    for (const ChoicePair& pair : pairs) {
      // Each trial's word length, in trial order. summarizeLengths uses it to split the trials by
      // length.
      result.syllables.push_back(static_cast<int>(set.words[pair.word].size()));
    }

    std::ostringstream messages;
    for (size_t m = 0; m < models.size(); ++m) {
      const Model& model = models[m];
      LearnerOutcome outcome;
      outcome.model = m;
      outcome.experiment = job.experiment;
      outcome.condition = job.condition;
      outcome.seed = job.seed;
      Scores scores;
      // Learner and parser models train on the full stream. The remaining models are TP models on
      // the full stream or on a cut.
      if (model.kind == ModelKind::kLearner) {
        scores = learnerScores(model, corpus, set, items, job.seed, &outcome, messages, check);
      } else if (model.kind == ModelKind::kParser) {
        scores = parserScores(model, corpus, items, job.seed, check);
      } else if (model.dataFraction == 1) {
        scores = tpScores(model, &corpus, corpus, items);
      } else {
        // keptFractions lists each transitional model's fraction below 1, so this search lands on
        // this model's cut.
        const size_t k = static_cast<size_t>(
            std::find(fractions.begin(), fractions.end(), model.dataFraction) - fractions.begin());
        scores = tpScores(model, holds[k] ? &cuts[k] : nullptr, corpus, items);
      }
      outcome.trials.kind = scores.kind;
      double credit = 0, luce = 0;
      for (const ChoicePair& pair : pairs) {
        const double word = scores.words[pair.word], foil = scores.foils[pair.foil];
        outcome.trials.trials.push_back({word, foil});
        // Each trial's credit compares the costs, so lower bits or a higher score favours the
        // word. score is the mean credit over trials, and luce the mean Luce probability.
        credit += choiceCredit(costOf(word, scores.kind), costOf(foil, scores.kind));
        luce += luceOf(word, foil, scores.kind);
      }
      outcome.score = credit / static_cast<double>(pairs.size());
      outcome.luce = luce / static_cast<double>(pairs.size());
      std::vector<double> wordCosts, foilCosts;
      for (double word : scores.words) wordCosts.push_back(costOf(word, scores.kind));
      for (double foil : scores.foils) foilCosts.push_back(costOf(foil, scores.kind));
      // Mean foil cost minus mean word cost over all items, not only the trial pairs. Words at 3
      // and 5 bits and foils at 7 and 9 give 8 - 4 = 4.
      outcome.advantage = exactMean(foilCosts) - exactMean(wordCosts);
      result.outcomes.push_back(std::move(outcome));
    }
    result.messages = messages.str();
  } catch (const LanguageError& e) {
    result.error = std::make_exception_ptr(InputError(
        experiment.file, 0,
        where(experiment, condition) + ", seed " + std::to_string(job.seed) + ": " + e.what()));
  } catch (const Stopped&) {
    // Left without outcomes: the battery is ending, by an interrupt or an
    // error of another learner's that it reports.
  } catch (...) {
    // Any other error is stored so the calling thread can rethrow it after joining the workers.
    result.error = std::current_exception();
  }
  return result;
}

// Runs work(i) for every i below n on up to `threads` threads, the calling
// thread among them or reporting progress (done, n) while they work. A
// thread that cannot be started is done without; with none, the calling
// thread does the work and reports between items. stop() tells the workers
// to take no more items; what progress throws stops them and is rethrown
// once they are joined.
template <typename Work>
void parallelFor(size_t n, int threads, Work work, std::atomic<bool>& stop,
                 const std::function<void(long, long)>& progress) {
  // next hands out indices atomically, so each index runs once. done counts finished items for the
  // progress reports.
  std::atomic<size_t> next{0};
  std::atomic<long> done{0};
  auto worker = [&]() {
    // stop is checked before each new item, so a worker ends after the item it is on.
    for (size_t i = next++; i < n && !stop; i = next++) {
      work(i);
      ++done;
    }
  };
  // Clamped to between 1 and min(n, kMaxThreads). For example, threads 8 and n 3 start 3 workers,
  // and n 0 still asks for 1.
  const int wanted = std::max(1, std::min<int>(threads, static_cast<int>(std::min<size_t>(
                                                            n, static_cast<size_t>(kMaxThreads)))));
  std::vector<std::thread> workers;
  // With a progress callback, the calling thread only reports, so all wanted workers are started.
  // Without one, the calling thread is a worker itself.
  const int started = progress ? wanted : wanted - 1;
  for (int t = 0; t < started; ++t) {
    try {
      workers.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones started, or this one, do the work
    }
  }
  const auto joinAll = [&]() {
    for (std::thread& thread : workers) thread.join();
  };
  if (!progress) {
    worker();
    joinAll();
    return;
  }
  const long total = static_cast<long>(n);
  try {
    // Polls every 50 ms. If no worker could be started, the calling thread runs one item between
    // reports, so the work still finishes.
    while (done.load() < total && !stop) {
      progress(done.load(), total);
      if (workers.empty()) {
        const size_t i = next++;
        if (i >= n) break;
        work(i);
        ++done;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    joinAll();
    // The final report is skipped when the run was stopped, since done may fall short of total.
    if (!stop) progress(total, total);
  } catch (...) {
    // The workers must be joined before the exception leaves, because destroying a joinable
    // std::thread calls std::terminate. Setting stop makes them end after their current item.
    stop = true;
    joinAll();
    throw;
  }
}

// ---- Summaries -------------------------------------------------------------

// Where each condition's learners begin among a model's, by experiment and
// condition; a model's learners are jobs.size() apart.
struct Layout {
  // begin[e][c] is the job index of condition c's first learner. A condition's learners are the
  // next perCondition jobs.
  std::vector<std::vector<size_t>> begin;  // [e][c]
  size_t jobs = 0;
  size_t perCondition = 0;
};

double percentOf(double share) { return 100 * share; }

std::vector<Answers> keptOf(const Condition& condition) {
  // Only kept participants count, as (trials, correct) pairs. Every human comparison and fit uses
  // these.
  std::vector<Answers> answers;
  for (const Participant& p : condition.participants) {
    if (p.kept) answers.push_back({p.trials, p.correct});
  }
  return answers;
}

bool hasPeople(const Experiment& experiment) {
  for (const Condition& condition : experiment.conditions) {
    for (const Participant& p : condition.participants) {
      if (p.kept) return true;
    }
  }
  return false;
}

// The fitted experiments: percent-correct with kept participants.
std::vector<size_t> fittedExperiments(const Battery& battery) {
  std::vector<size_t> fitted;
  for (size_t e = 0; e < battery.experiments.size(); ++e) {
    const Experiment& experiment = battery.experiments[e];
    // Only percent-correct experiments with at least one kept participant take part in the
    // likelihood fits.
    if (experiment.report == Report::kPercentCorrect && hasPeople(experiment)) fitted.push_back(e);
  }
  return fitted;
}

LearnerOutcome& learnerAt(Battery* battery, const Layout& layout, size_t m, size_t e, size_t c,
                          size_t i) {
  // The index mirrors runBattery's model-major layout. With 12 jobs, m = 1, begin = 4 and i = 2,
  // the learner sits at 12 + 4 + 2 = 18.
  return battery->learners[m * layout.jobs + layout.begin[e][c] + i];
}

// Each model's fit, and every learner's accuracies under it.
void fitModels(Battery* battery, const Layout& layout, const std::vector<size_t>& fitted) {
  // Sized to the model count even when nothing is fitted, because the later summaries index
  // likelihoods by model.
  battery->likelihoods.assign(battery->models.size(), {});
  for (size_t m = 0; m < battery->models.size(); ++m) {
    LikelihoodResult& result = battery->likelihoods[m];
    // With no fitted experiment, every model's result is left default-constructed, and
    // describeModels falls back to raw choice scores.
    if (fitted.empty()) continue;
    std::vector<ExperimentData> data;
    for (size_t e : fitted) {
      const Experiment& experiment = battery->experiments[e];
      ExperimentData part;
      part.name = experiment.name;
      long people = 0;
      for (size_t c = 0; c < experiment.conditions.size(); ++c) {
        ConditionData condition;
        condition.name = experiment.conditions[c].name;
        for (size_t i = 0; i < layout.perCondition; ++i) {
          condition.learners.push_back(learnerAt(battery, layout, m, e, c, i).trials);
        }
        condition.people = keptOf(experiment.conditions[c]);
        people += static_cast<long>(condition.people.size());
        part.conditions.push_back(std::move(condition));
      }
      result.participants.push_back(people);
      data.push_back(std::move(part));
    }
    const ChoiceLikelihood likelihood(data);
    const int searched = battery->models[m].searchedParameters;
    result.fitted = true;
    result.experiments = fitted;
    // With two or more experiments, fitModel does the fit and supplies per-experiment parts. With
    // one, the choice rule is fitted on it alone and counted as two parameters beyond the searched
    // ones.
    result.heldOut = fitted.size() >= 2;
    if (result.heldOut) {
      result.fit = fitModel(likelihood, searched, battery->options.search);
    } else {
      result.fit.fit = fitChoiceRule(likelihood, {}, battery->options.search);
      result.fit.parameters = searched + 2;
      result.fit.participants = likelihood.participants();
      result.fit.criteria = informationCriteria(result.fit.fit.logLikelihood, result.fit.parameters,
                                                std::max(1L, result.fit.participants));
    }
    result.logLikelihoods = likelihood.logLikelihoods(result.fit.fit.rule);
    // The fitted experiments' accuracies as the likelihood computed them;
    // the others' from the same function of the same trials.
    const auto accuracies = likelihood.accuracies(result.fit.fit.rule);
    for (size_t e = 0; e < battery->experiments.size(); ++e) {
      // at equals fitted.size() for an experiment outside the fit.
      const size_t at =
          static_cast<size_t>(std::find(fitted.begin(), fitted.end(), e) - fitted.begin());
      for (size_t c = 0; c < battery->experiments[e].conditions.size(); ++c) {
        for (size_t i = 0; i < layout.perCondition; ++i) {
          LearnerOutcome& learner = learnerAt(battery, layout, m, e, c, i);
          // Fitted experiments take their accuracies from the likelihood. The others get
          // expectedAccuracy under the same joint rule, so every learner has an accuracy once its
          // model is fitted.
          learner.accuracy = at < fitted.size()
                                 ? accuracies[at][c][i]
                                 : expectedAccuracy(learner.trials, result.fit.fit.rule);
          if (result.heldOut && at < fitted.size()) {
            // The held-out accuracy uses the rule fitted in the part for experiment at, while
            // accuracy uses the joint rule.
            learner.heldOutAccuracy = expectedAccuracy(learner.trials, result.fit.parts[at].rule);
          }
        }
      }
    }
  }
}

void summarizeConditions(Battery* battery, const Layout& layout) {
  for (size_t m = 0; m < battery->models.size(); ++m) {
    // Checked for emptiness because likelihoods is empty until fitModels has run.
    const bool fitted = !battery->likelihoods.empty() && battery->likelihoods[m].fitted;
    for (size_t e = 0; e < battery->experiments.size(); ++e) {
      const Experiment& experiment = battery->experiments[e];
      const bool percent = experiment.report == Report::kPercentCorrect;
      for (size_t c = 0; c < experiment.conditions.size(); ++c) {
        std::vector<double> scores, accuracies;
        for (size_t i = 0; i < layout.perCondition; ++i) {
          const LearnerOutcome& o = learnerAt(battery, layout, m, e, c, i);
          // Percent-correct experiments summarise each learner's choice score as a percent. The
          // others summarise its foil-minus-word advantage.
          scores.push_back(percent ? percentOf(o.score) : o.advantage);
          accuracies.push_back(percentOf(o.accuracy));
        }
        ConditionResult result;
        result.model = m;
        result.experiment = e;
        result.condition = c;
        result.learners = static_cast<long>(scores.size());
        result.mean = mean(scores);
        result.sem = standardError(scores);
        if (!percent) {
          const double sd = sampleSd(scores);
          // An effect size of mean over sd: a mean of 2 with sd 0.5 gives 4. A zero sd gives
          // +-inf, or undefined when the mean is also 0.
          result.d = sd == 0
                         ? (result.mean == 0 ? kUndefined : std::copysign(INFINITY, result.mean))
                         : result.mean / sd;
        }
        if (percent && fitted) {
          result.accuracy = mean(accuracies);
          result.sd = sampleSd(accuracies);
        }
        std::vector<double> people;
        for (const Answers& a : keptOf(experiment.conditions[c])) {
          people.push_back(
              percentOf(static_cast<double>(a.correct) / static_cast<double>(a.trials)));
        }
        // Undefined for a single kept participant, since sampleSd needs two.
        if (!people.empty()) result.humanSd = sampleSd(people);
        // Pushed in model, experiment, condition order. comparisonTsv finds a condition's result
        // at m times the condition count plus its offset.
        battery->conditions.push_back(result);
      }
    }
  }
}

// People's percent correct by condition: the kept participants', else the
// definition's mean alone.
std::vector<std::vector<double>> peoplePercents(const Experiment& experiment) {
  std::vector<std::vector<double>> people;
  for (const Condition& condition : experiment.conditions) {
    std::vector<double> values;
    for (const Answers& a : keptOf(condition)) {
      values.push_back(percentOf(static_cast<double>(a.correct) / static_cast<double>(a.trials)));
    }
    // A condition with no kept participants is represented by the single mean from its definition,
    // so describeAgreement still has a human value for it.
    if (values.empty()) values.push_back(condition.human.percent);
    people.push_back(values);
  }
  return people;
}

uint64_t bootstrapSeed(const Battery& battery, size_t model, size_t experiment) {
  // The model index goes to the high 32 bits and the experiment to the low, so each (model,
  // experiment) pair gets its own bootstrap sequence. References pass indices past the last model.
  return streamSeed(battery.options.seed ^ (static_cast<uint64_t>(model) << 32) ^ experiment,
                    kBootstrapStream);
}

void describeModels(Battery* battery, const Layout& layout) {
  for (size_t m = 0; m < battery->models.size(); ++m) {
    // Reads the likelihoods, so fitModels must have run.
    const bool fitted = battery->likelihoods[m].fitted;
    for (size_t e = 0; e < battery->experiments.size(); ++e) {
      const Experiment& experiment = battery->experiments[e];
      // Pushed in model, then percent-correct experiment order. fitTsv and comparisonTsv walk
      // battery.fits with a running index in that same order.
      if (experiment.report != Report::kPercentCorrect) continue;
      std::vector<std::vector<double>> learners(experiment.conditions.size());
      for (size_t c = 0; c < experiment.conditions.size(); ++c) {
        for (size_t i = 0; i < layout.perCondition; ++i) {
          const LearnerOutcome& o = learnerAt(battery, layout, m, e, c, i);
          // A fitted model is compared through its learners' fitted accuracies, and an unfitted
          // one through its raw choice scores.
          learners[c].push_back(percentOf(fitted ? o.accuracy : o.score));
        }
      }
      FitResult fit;
      fit.model = m;
      fit.experiment = e;
      fit.fitted = fitted;
      fit.agreement = describeAgreement(learners, peoplePercents(experiment),
                                        battery->options.resamples, bootstrapSeed(*battery, m, e));
      battery->fits.push_back(fit);
    }
  }
}

void fitReferences(Battery* battery, const std::vector<size_t>& fitted) {
  if (fitted.empty()) return;
  std::vector<ExperimentData> data;
  for (size_t e : fitted) {
    ExperimentData part;
    part.name = battery->experiments[e].name;
    for (const Condition& condition : battery->experiments[e].conditions) {
      // Reference fits see only people: each condition is given no learners.
      part.conditions.push_back({condition.name, {}, keptOf(condition)});
    }
    data.push_back(std::move(part));
  }
  const std::vector<ReferenceFit> fits = referenceFits(data);
  // The per-experiment fit supplies the fallback for conditions whose own accuracy is NaN.
  const ReferenceFit& perExperiment = fits[static_cast<size_t>(ReferenceKind::kPerExperiment)];
  for (const ReferenceFit& fit : fits) {
    ReferenceResult result;
    result.fit = fit;
    // Per-condition accuracies run over the fitted experiments' conditions in order, so next
    // advances across experiments.
    size_t next = 0;  // per condition: the next condition's accuracy
    for (size_t x = 0; x < data.size(); ++x) {
      const Experiment& experiment = battery->experiments[fitted[x]];
      std::vector<std::vector<double>> percents;
      for (size_t c = 0; c < experiment.conditions.size(); ++c) {
        // A pooled reference has one accuracy, and the per-experiment and per-condition kinds
        // replace it below.
        double a = fit.accuracies[0];
        if (fit.kind == ReferenceKind::kPerExperiment) a = fit.accuracies[x];
        if (fit.kind == ReferenceKind::kPerCondition) a = fit.accuracies[next++];
        // A condition without people has no accuracy of its own: its
        // experiment's pooled one.
        if (std::isnan(a)) a = perExperiment.accuracies[x];
        // Each condition gets a single predicted percent, so the bootstrap resamples nothing on
        // the model side.
        percents.push_back({percentOf(a)});
      }
      FitResult agreement;
      agreement.experiment = fitted[x];
      agreement.fitted = true;
      agreement.agreement = describeAgreement(
          percents, peoplePercents(experiment), battery->options.resamples,
          bootstrapSeed(*battery, battery->models.size() + static_cast<size_t>(fit.kind),
                        fitted[x]));
      result.agreement.push_back(agreement);
    }
    battery->references.push_back(std::move(result));
  }
}

void summarizeLengths(Battery* battery, const Layout& layout) {
  for (size_t m = 0; m < battery->models.size(); ++m) {
    const bool fitted = battery->likelihoods[m].fitted;
    // An unfitted model gets a default rule, but the fitted flag keeps it from being used.
    const ChoiceRule rule = fitted ? battery->likelihoods[m].fit.fit.rule : ChoiceRule{};
    for (size_t e = 0; e < battery->experiments.size(); ++e) {
      const Experiment& experiment = battery->experiments[e];
      if (experiment.report != Report::kPercentCorrect) continue;
      std::set<int> lengths;
      for (size_t c = 0; c < experiment.conditions.size(); ++c) {
        for (size_t i = 0; i < layout.perCondition; ++i) {
          // Collects every word length that occurs in this experiment's trials, across all
          // conditions and learners.
          for (int k : battery->trialSyllables[layout.begin[e][c] + i]) lengths.insert(k);
        }
      }
      std::vector<int> rows(lengths.begin(), lengths.end());
      // Row 0 stands for all lengths and comes after the per-length rows.
      rows.push_back(0);
      for (int k : rows) {
        LengthResult row;
        row.model = m;
        row.experiment = e;
        row.syllables = k;
        double credit = 0, expected = 0, sampled = 0;
        std::vector<double> accuracies;
        for (size_t c = 0; c < experiment.conditions.size(); ++c) {
          for (size_t i = 0; i < layout.perCondition; ++i) {
            const size_t job = layout.begin[e][c] + i;
            const LearnerOutcome& o = learnerAt(battery, layout, m, e, c, i);
            const std::vector<int>& syllables = battery->trialSyllables[job];
            SimulatedLearner mine;
            mine.kind = o.trials.kind;
            for (size_t t = 0; t < syllables.size(); ++t) {
              // For k = 0 every trial is kept. Otherwise only trials whose word has k syllables
              // are kept.
              if (k != 0 && syllables[t] != k) continue;
              const ScoredTrial& trial = o.trials.trials[t];
              mine.trials.push_back(trial);
              credit += choiceCredit(costOf(trial.word, mine.kind), costOf(trial.foil, mine.kind));
            }
            // A learner with no trial of this length neither counts as a learner nor adds to the
            // spread.
            if (mine.trials.empty()) continue;
            ++row.learners;
            row.trials += static_cast<long>(mine.trials.size());
            if (fitted) {
              const double a = expectedAccuracy(mine, rule);
              accuracies.push_back(percentOf(a));
              expected += a * static_cast<double>(mine.trials.size());
              // Sums a(1 - a) over learners: the binomial variance of one trial under each
              // learner's expected accuracy.
              sampled += a * (1 - a);
            }
          }
        }
        row.choice = percentOf(credit / static_cast<double>(row.trials));
        std::vector<double> people;
        double right = 0;
        for (const Condition& condition : experiment.conditions) {
          for (const Participant& p : condition.participants) {
            if (!p.kept) continue;
            // People's per-length counts cover only lengths 2 to 4, at index k - 2. Other lengths
            // get no human figures.
            if (k != 0 && (k < 2 || k > 4)) continue;
            const long n = k == 0 ? p.trials : p.trialsByLength[k - 2];
            const long mine = k == 0 ? p.correct : p.correctByLength[k - 2];
            // A person with no trial of this length is left out rather than counted as 0%.
            if (n == 0) continue;
            ++row.participants;
            row.humanTrials += n;
            right += static_cast<double>(mine);
            people.push_back(percentOf(static_cast<double>(mine) / static_cast<double>(n)));
          }
        }
        if (row.participants > 0) {
          row.humanPercent = percentOf(right / static_cast<double>(row.humanTrials));
          row.humanSd = sampleSd(people);
        }
        if (fitted) {
          row.accuracy = percentOf(expected / static_cast<double>(row.trials));
          row.sd = sampleSd(accuracies);
          // A person answering n trials as learner j answers: variance of
          // the proportion Var_j(a_j) + mean_j(a_j (1 - a_j)) / n, n
          // people's mean trials.
          if (row.participants > 0 && row.learners >= 2) {
            // n is the people's mean trial count, taken as the number of trials a simulated person
            // answers.
            const double n =
                static_cast<double>(row.humanTrials) / static_cast<double>(row.participants);
            // sd is in percent, so it is brought back to a proportion before squaring.
            const double between = row.sd / 100;
            // For example, an sd of 10% gives a between term of 0.01. A mean a(1 - a) of 0.2 with
            // n = 20 adds 0.01, so the result is sqrt(0.02), about 14.1%.
            row.sampledSd = percentOf(
                std::sqrt(between * between + sampled / static_cast<double>(row.learners) / n));
          }
        }
        battery->lengths.push_back(row);
      }
    }
  }
}

}  // namespace

// ---- The library's functions -----------------------------------------------

void attachParticipants(Experiment* experiment, const std::vector<Participant>& table,
                        const std::string& tableName, const std::string& tableExperiment) {
  // Participants serve only percent-correct experiments, which are fitted and compared as
  // percents.
  if (experiment->report != Report::kPercentCorrect) {
    throw InputError(experiment->file, 0,
                     experiment->name + ": participants serve a percent-correct experiment");
  }
  // Existing participants are cleared first, so attaching again replaces them rather than adding
  // to them.
  for (Condition& condition : experiment->conditions) condition.participants.clear();
  long rows = 0;
  for (const Participant& p : table) {
    // The table may hold several experiments. Only rows named tableExperiment belong to this one.
    if (p.experiment != tableExperiment) continue;
    ++rows;
    auto found = std::find_if(experiment->conditions.begin(), experiment->conditions.end(),
                              [&](const Condition& c) { return c.name == p.condition; });
    // An unknown condition is reported against the table file, since the experiment's conditions
    // are the reference.
    if (found == experiment->conditions.end()) {
      throw InputError(tableName, 0,
                       "participant " + std::to_string(p.number) + " of " + p.experiment + " " +
                           p.condition + ": " + experiment->name + " has no condition " +
                           p.condition);
    }
    found->participants.push_back(p);
  }
  // A table with no row for the experiment is an error rather than an experiment left without
  // people.
  if (rows == 0) {
    throw InputError(experiment->file, 0,
                     experiment->name + ": " + tableName + " has no participant of experiment " +
                         tableExperiment);
  }
  for (const Condition& condition : experiment->conditions) {
    const long kept = static_cast<long>(keptOf(condition).size());
    // Each condition's kept count must match the human n of its definition, so the per-participant
    // data and the reported summary describe the same people.
    if (kept != condition.human.n) {
      throw InputError(experiment->file, 0,
                       experiment->name + ", condition " + condition.name + ": human n is " +
                           std::to_string(condition.human.n) + " but " + tableName + " keeps " +
                           std::to_string(kept) + " participants");
    }
  }
  // Records which table the participants came from.
  experiment->participants = tableName;
}

uint64_t learnerSeed(uint64_t first, uint64_t condition, int learners, int i) {
  // Each condition gets a block of consecutive seeds. With first 100 and 10 learners, condition
  // 2's learner 3 gets 100 + 20 + 3 = 123, so within one battery no two jobs share a seed.
  return first + condition * static_cast<uint64_t>(learners) + static_cast<uint64_t>(i);
}

int availableCores() {
  cpu_set_t set;
  // Counts the CPUs this process may run on, not every CPU of the machine. It falls back to 1 if
  // the affinity query fails.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
}

LearnerParameters learnerCapacities(const Model& model, uint64_t seed) {
  // The capacity stream depends only on the seed, so a learner's capacities are the same in every
  // run. Memory is drawn before focus, and that order fixes which draws each one gets.
  Random random(streamSeed(seed, kCapacityStream));
  LearnerParameters parameters;
  parameters.memory = capacity(model.memory, model.memorySd, random);
  parameters.focus = capacity(model.focus, model.focusSd, random);
  return parameters;
}

std::vector<double> keptFractions(const std::vector<Model>& models) {
  std::vector<double> fractions;
  for (const Model& model : models) {
    // Distinct fractions in first-occurrence order. runJob builds and finds its cuts in this
    // order.
    if (model.kind == ModelKind::kTransitional && model.dataFraction < 1 &&
        std::find(fractions.begin(), fractions.end(), model.dataFraction) == fractions.end()) {
      fractions.push_back(model.dataFraction);
    }
  }
  return fractions;
}

void checkDesignBudget(const Design& design) {
  const double tokens = designTokens(design.language);
  // Checks one learner's stream against its token budget.
  if (tokens > kMaxConditionTokens) {
    throw UsageError(exactNumber(tokens) + " tokens, over the budget of " +
                     std::to_string(kMaxConditionTokens) + " a learner's stream");
  }
}

void checkBattery(const std::vector<Experiment>& experiments, const std::vector<Model>& models,
                  const BatteryOptions& options) {
  // Every option and model is checked before any job starts, so an invalid battery fails before
  // any work is done.
  if (options.learners < 1) throw UsageError("learners must be at least 1");
  if (options.trials < 0 || options.trials > kMaxTrials) {
    throw UsageError("trials must lie between 0 and " + std::to_string(kMaxTrials) +
                     " a learner, not " + std::to_string(options.trials));
  }
  if (options.resamples < 1 || options.resamples > kMaxResamples) {
    throw UsageError("bootstrap resamples must lie between 1 and " + std::to_string(kMaxResamples) +
                     ", not " + std::to_string(options.resamples));
  }
  if (options.threads < 0) throw UsageError("threads must not be negative");
  if (models.empty()) throw UsageError("no model");
  for (const Model& model : models) checkModel(model);
  checkModelLabels(models);
  const bool learner = std::any_of(models.begin(), models.end(),
                                   [](const Model& m) { return m.kind == ModelKind::kLearner; });
  double runTokens = 0, learnersInAll = 0, people = 0;
  for (const Experiment& experiment : experiments) {
    for (const Condition& condition : experiment.conditions) {
      const LanguageOptions& language = condition.design.language;
      try {
        checkDesignBudget(condition.design);
      } catch (const UsageError& e) {
        throw UsageError(where(experiment, condition) + ": " + e.what());
      }
      // Counts the tokens of every learner's stream in the run, as a double.
      runTokens += designTokens(language) * options.learners;
      learnersInAll += options.learners;
      people += static_cast<double>(condition.participants.size());
      // The lexicon's limit, told before any stream is built.
      long syllables = 0;
      // With words given, the syllable count is the number of distinct syllables across them.
      if (!language.words.empty()) {
        std::set<std::string> distinct;
        for (const Word& word : language.words) distinct.insert(word.begin(), word.end());
        syllables = static_cast<long>(distinct.size());
      } else {
        // Otherwise it is the sum of the given word lengths, or randomWords times syllablesPerWord
        // when no lengths are given.
        for (int k : language.wordLengths) syllables += k;
        if (language.wordLengths.empty()) {
          syllables = static_cast<long>(language.randomWords) * language.syllablesPerWord;
        }
        // Reused syllables cannot exceed the inventory: the given one, or the default
        // syllableInventory().
        if (language.reuseSyllables) {
          syllables = std::min<long>(syllables, language.inventory.empty()
                                                    ? static_cast<long>(syllableInventory().size())
                                                    : static_cast<long>(language.inventory.size()));
        }
      }
      // Only learner models have a lexicon limit, so batteries of other models skip this check.
      if (learner && syllables > kMaxSyllables) {
        throw UsageError(where(experiment, condition) + ": " + std::to_string(syllables) +
                         " distinct syllables, more than the " + std::to_string(kMaxSyllables) +
                         " the learner's lexicon holds");
      }
    }
  }
  if (runTokens > kMaxRunTokens) {
    throw UsageError(exactNumber(runTokens) +
                     " tokens in all the learners' streams, over the "
                     "budget of " +
                     exactNumber(kMaxRunTokens) + ": fewer learners or tokens");
  }
  // For example, 1000 resamples over 240 learners and 60 people with 2 models count 1000 * 300 * 5
  // = 1.5 million draws.
  const double draws = static_cast<double>(options.resamples) * (learnersInAll + people) *
                       static_cast<double>(models.size() + 3);
  if (draws > kMaxBootstrapDraws) {
    throw UsageError("the bootstrap would draw " + exactNumber(draws) +
                     " values, over the budget "
                     "of " +
                     exactNumber(kMaxBootstrapDraws) + ": fewer resamples");
  }
}

Battery runBattery(const std::vector<Experiment>& experiments, const std::vector<Model>& models,
                   const BatteryOptions& options, const std::function<void(long, long)>& progress) {
  checkBattery(experiments, models, options);
  const auto started = std::chrono::steady_clock::now();
  Battery battery;
  battery.experiments = experiments;
  battery.models = models;
  battery.options = options;
  std::vector<Job> jobs;
  Layout layout;
  layout.perCondition = static_cast<size_t>(options.learners);
  // c counts conditions across all experiments, so each condition gets its own seed block.
  uint64_t c = 0;
  for (size_t e = 0; e < experiments.size(); ++e) {
    layout.begin.emplace_back();
    for (size_t k = 0; k < experiments[e].conditions.size(); ++k, ++c) {
      layout.begin[e].push_back(jobs.size());
      for (int i = 0; i < options.learners; ++i) {
        jobs.push_back({e, k, learnerSeed(options.seed, c, options.learners, i)});
      }
    }
  }
  layout.jobs = jobs.size();
  const std::vector<double> fractions = keptFractions(models);
  std::vector<JobResult> results(jobs.size());
  std::atomic<bool> stop{false};
  // More threads than cores would only wait, and each costs its stack and
  // its allocation arena.
  const int threads =
      options.threads > 0 ? std::min(options.threads, availableCores()) : availableCores();
  parallelFor(
      jobs.size(), threads,
      [&](size_t j) {
        // The learner count passed for the trial budget is the job count of the whole battery.
        results[j] = runJob(jobs[j], experiments, models, fractions, options,
                            static_cast<double>(jobs.size()), stop);
        // An error stops the remaining jobs, which then end at their next check instead of running
        // to completion.
        if (results[j].error) stop = true;
      },
      stop, progress);
  for (JobResult& result : results) {
    // The first failed job in job order is rethrown. A job left without outcomes because of
    // Stopped can only reach this point in a run whose error is rethrown here, since a stop from
    // progress is rethrown by parallelFor.
    if (result.error) std::rethrow_exception(result.error);
  }
  battery.learners.reserve(models.size() * jobs.size());
  for (size_t m = 0; m < models.size(); ++m) {
    // Model-major: the outcomes of every job for model 0, then for model 1, and so on, as
    // learnerAt expects.
    for (JobResult& result : results) battery.learners.push_back(std::move(result.outcomes[m]));
  }
  for (size_t j = 0; j < jobs.size(); ++j) {
    battery.trialSyllables.push_back(std::move(results[j].syllables));
    if (options.keep) battery.kept.push_back(std::move(results[j].kept));
    if (!results[j].messages.empty()) {
      battery.messages.push_back(
          {jobs[j].experiment, jobs[j].condition, jobs[j].seed, results[j].messages});
    }
  }
  // The results are already moved out. Clearing them frees the per-job vectors before the
  // summaries run.
  results.clear();
  const std::vector<size_t> fitted = fittedExperiments(battery);
  // The summaries run in this order because each reads what an earlier one wrote: fitted
  // accuracies, likelihoods, and the fits order.
  fitModels(&battery, layout, fitted);
  summarizeConditions(&battery, layout);
  describeModels(&battery, layout);
  fitReferences(&battery, fitted);
  summarizeLengths(&battery, layout);
  battery.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return battery;
}

// ---- Tables ----------------------------------------------------------------

namespace {

std::string field(std::string text) {
  for (char& c : text) {
    // Tabs and line breaks would split a TSV cell or row, so each becomes a space.
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string whole(long value) { return std::to_string(value); }

std::string agreementColumns(const FitResult* fit) {
  // Seven NA cells, matching the seven columns the other branch writes.
  if (!fit) return "NA\tNA\tNA\tNA\tNA\tNA\tNA";
  const DescriptiveFit& a = fit->agreement;
  // The predicted column says whether r and rmse compare fitted accuracies or raw choice scores.
  return std::string(fit->fitted ? "accuracy" : "choice") + '\t' + number(a.r) + '\t' +
         number(a.rLow) + '\t' + number(a.rHigh) + '\t' + number(a.rmse) + '\t' +
         number(a.rmseLow) + '\t' + number(a.rmseHigh);
}

// The model's (or reference's) log-likelihood columns of the joint row.
struct Joint {
  // The defaults are undefined, so a reference row, which sets no tau or epsilon, prints NA for
  // them.
  size_t conditions = 0;
  long participants = 0;
  int parameters = 0;
  double tau = kUndefined, epsilon = kUndefined;
  std::string atBound = "NA";
  double logLikelihood = kUndefined, aic = kUndefined, bic = kUndefined, heldOut = kUndefined;
};

std::string jointRow(const std::string& label, const std::string& kind, const Joint& j) {
  // The experiment column of a joint row is "*". The nine trailing NA cells fill the
  // per-experiment columns, from held_out_tau to rmse_high.
  return label + '\t' + kind + "\t*\t" + std::to_string(j.conditions) + '\t' +
         whole(j.participants) + '\t' + std::to_string(j.parameters) + '\t' + number(j.tau) + '\t' +
         number(j.epsilon) + '\t' + j.atBound + '\t' + number(j.logLikelihood) + '\t' +
         number(j.aic) + '\t' + number(j.bic) + '\t' + number(j.heldOut) +
         "\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA\n";
}

long keptIn(const Experiment& experiment) {
  long people = 0;
  for (const Condition& condition : experiment.conditions) {
    people += static_cast<long>(keptOf(condition).size());
  }
  return people;
}

size_t fittedConditions(const Battery& battery, const std::vector<size_t>& fitted) {
  size_t conditions = 0;
  for (size_t e : fitted) conditions += battery.experiments[e].conditions.size();
  return conditions;
}

}  // namespace

std::string experimentsTsv(const Battery& battery) {
  std::string tsv = "experiment\tfile\treport\tvaried\ttitle\tcitation\thuman_source\n";
  for (const Experiment& e : battery.experiments) {
    // Free-text fields pass through field() so they cannot break the table. The name and report
    // are written as they stand.
    tsv += e.name + '\t' + field(e.file) + '\t' + choiceName(e.report) + '\t' + field(e.varied) +
           '\t' + field(e.title) + '\t' + field(e.citation) + '\t' + field(e.humanSource) + '\n';
  }
  return tsv;
}

std::string learnersTsv(const Battery& battery) {
  std::string tsv =
      "model\texperiment\tcondition\tseed\tmemory\tfocus\tscore\tluce\tadvantage\taccuracy\t"
      "held_out_accuracy\n";
  std::vector<std::string> labels;
  for (const Model& model : battery.models) labels.push_back(modelLabel(model));
  for (const LearnerOutcome& o : battery.learners) {
    const Experiment& experiment = battery.experiments[o.experiment];
    // Memory and focus are drawn only for learner models, so other models show NA for them.
    const bool learner = battery.models[o.model].kind == ModelKind::kLearner;
    tsv += labels[o.model] + '\t' + experiment.name + '\t' +
           experiment.conditions[o.condition].name + '\t' + std::to_string(o.seed) + '\t' +
           (learner ? std::to_string(o.memory) : "NA") + '\t' +
           (learner ? std::to_string(o.focus) : "NA") + '\t' + number(o.score) + '\t' +
           number(o.luce) + '\t' + number(o.advantage) + '\t' + number(o.accuracy) + '\t' +
           number(o.heldOutAccuracy) + '\n';
  }
  return tsv;
}

std::string conditionsTsv(const Battery& battery) {
  std::string tsv =
      "model\texperiment\tcondition\tvalue\tlearners\tmeasure\tmodel_mean\tmodel_sem\tmodel_d\t"
      "human_n\thuman_mean\thuman_sem\thuman_d\tmodel_accuracy\tmodel_sd\thuman_sd\n";
  std::vector<std::string> labels;
  for (const Model& model : battery.models) labels.push_back(modelLabel(model));
  for (const ConditionResult& result : battery.conditions) {
    const Experiment& experiment = battery.experiments[result.experiment];
    const Condition& condition = experiment.conditions[result.condition];
    const HumanResult& human = condition.human;
    const bool percent = experiment.report == Report::kPercentCorrect;
    // For non-percent experiments, the human effect size is t over sqrt(n): t = 4 with n = 16
    // gives 1.
    const double humanD = percent ? kUndefined : human.t / std::sqrt(static_cast<double>(human.n));
    tsv += labels[result.model] + '\t' + experiment.name + '\t' + condition.name + '\t' +
           number(condition.value) + '\t' + std::to_string(result.learners) + '\t' +
           (percent ? "percent_correct" : "foil_minus_word") + '\t' + number(result.mean) + '\t' +
           number(result.sem) + '\t' + number(result.d) + '\t' + std::to_string(human.n) + '\t' +
           number(percent ? human.percent : human.foilMean - human.wordMean) + '\t' +
           number(percent ? human.sem : kUndefined) + '\t' + number(humanD) + '\t' +
           number(result.accuracy) + '\t' + number(result.sd) + '\t' + number(result.humanSd) +
           '\n';
  }
  return tsv;
}

std::string fitTsv(const Battery& battery) {
  std::string tsv =
      "model\tkind\texperiment\tconditions\tparticipants\tparameters\ttau\tepsilon\ttau_at_bound\t"
      "log_likelihood\taic\tbic\theld_out\theld_out_tau\theld_out_epsilon\tpredicted\tr\tr_low\t"
      "r_high\trmse\trmse_low\trmse_high\n";
  const std::vector<size_t> fitted = fittedExperiments(battery);
  // Walks battery.fits in the model, then percent-correct experiment order that describeModels
  // pushed them in.
  size_t next = 0;  // battery.fits, by model and percent-correct experiment
  for (size_t m = 0; m < battery.models.size(); ++m) {
    const std::string label = modelLabel(battery.models[m]);
    const std::string kind = modelKindName(battery.models[m]);
    const LikelihoodResult& l = battery.likelihoods[m];
    // Only a fitted model has a joint row. Its per-experiment rows follow in every case.
    if (l.fitted) {
      Joint j;
      j.conditions = fittedConditions(battery, fitted);
      j.participants = l.fit.participants;
      j.parameters = l.fit.parameters;
      j.tau = l.fit.fit.rule.tau;
      j.epsilon = l.fit.fit.rule.epsilon;
      j.atBound = l.fit.fit.tauAtBound ? "true" : "false";
      j.logLikelihood = l.fit.fit.logLikelihood;
      j.aic = l.fit.criteria.aic;
      j.bic = l.fit.criteria.bic;
      j.heldOut = l.heldOut ? l.fit.heldOut : kUndefined;
      tsv += jointRow(label, kind, j);
    }
    for (size_t e = 0; e < battery.experiments.size(); ++e) {
      const Experiment& experiment = battery.experiments[e];
      if (experiment.report != Report::kPercentCorrect) continue;
      const size_t at =
          static_cast<size_t>(std::find(fitted.begin(), fitted.end(), e) - fitted.begin());
      // in: this experiment took part in this model's fit. held: that fit also has a held-out part
      // for it.
      const bool in = l.fitted && at < fitted.size();
      const bool held = in && l.heldOut;
      tsv += label + '\t' + kind + '\t' + experiment.name + '\t' +
             std::to_string(experiment.conditions.size()) + '\t' + whole(keptIn(experiment)) +
             "\tNA\tNA\tNA\tNA\t" + number(in ? l.logLikelihoods[at] : kUndefined) + "\tNA\tNA\t" +
             number(held ? l.fit.parts[at].logLikelihood : kUndefined) + '\t' +
             number(held ? l.fit.parts[at].rule.tau : kUndefined) + '\t' +
             number(held ? l.fit.parts[at].rule.epsilon : kUndefined) + '\t' +
             agreementColumns(&battery.fits[next++]) + '\n';
    }
  }
  // Reference rows cover only the fitted experiments, in their fitted order, which matches
  // reference.agreement.
  for (const ReferenceResult& reference : battery.references) {
    const std::string label = referenceName(reference.fit.kind);
    Joint j;
    j.conditions = fittedConditions(battery, fitted);
    for (size_t e : fitted) j.participants += keptIn(battery.experiments[e]);
    j.parameters = reference.fit.parameters;
    j.logLikelihood = reference.fit.logLikelihood;
    j.aic = reference.fit.criteria.aic;
    j.bic = reference.fit.criteria.bic;
    j.heldOut = reference.fit.heldOut;
    tsv += jointRow(label, "reference", j);
    for (size_t x = 0; x < fitted.size(); ++x) {
      const Experiment& experiment = battery.experiments[fitted[x]];
      tsv += label + "\treference\t" + experiment.name + '\t' +
             std::to_string(experiment.conditions.size()) + '\t' + whole(keptIn(experiment)) +
             "\tNA\tNA\tNA\tNA\t" + number(reference.fit.experimentLogLikelihoods[x]) +
             "\tNA\tNA\t" + number(reference.fit.experimentHeldOut[x]) + "\tNA\tNA\t" +
             agreementColumns(&reference.agreement[x]) + '\n';
    }
  }
  return tsv;
}

std::string lengthsTsv(const Battery& battery) {
  std::string tsv =
      "model\tkind\texperiment\tsyllables\tlearners\ttrials\tmodel_choice\tmodel_accuracy\t"
      "model_sd\tmodel_sd_sampled\thuman_participants\thuman_trials\thuman_percent\thuman_sd\n";
  for (const LengthResult& row : battery.lengths) {
    const Model& model = battery.models[row.model];
    tsv += modelLabel(model) + '\t' + modelKindName(model) + '\t' +
           battery.experiments[row.experiment].name + '\t' +
           (row.syllables == 0 ? "all" : std::to_string(row.syllables)) + '\t' +
           whole(row.learners) + '\t' + whole(row.trials) + '\t' + number(row.choice) + '\t' +
           number(row.accuracy) + '\t' + number(row.sd) + '\t' + number(row.sampledSd) + '\t' +
           whole(row.participants) + '\t' + whole(row.humanTrials) + '\t' +
           number(row.humanPercent) + '\t' + number(row.humanSd) + '\n';
  }
  return tsv;
}

std::string comparisonTsv(const Battery& battery) {
  // Percent-correct experiments get r and rmse columns. Other experiments get one d column per
  // condition, named by the condition only when there are several.
  std::string tsv = "model\tkind\tlog_likelihood\taic\tbic\theld_out\tmean_r\tmean_rmse";
  for (const Experiment& experiment : battery.experiments) {
    if (experiment.report == Report::kPercentCorrect) {
      tsv += '\t' + experiment.name + "_r\t" + experiment.name + "_rmse";
    } else if (experiment.conditions.size() == 1) {
      tsv += '\t' + experiment.name + "_d";
    } else {
      for (const Condition& condition : experiment.conditions) {
        tsv += '\t' + experiment.name + "." + condition.name + "_d";
      }
    }
  }
  tsv += '\n';
  // Condition results by model: [m][first condition of experiment e + c].
  std::vector<size_t> firstCondition;
  size_t conditions = 0;
  for (const Experiment& experiment : battery.experiments) {
    firstCondition.push_back(conditions);
    conditions += experiment.conditions.size();
  }
  const auto means = [](const std::vector<const FitResult*>& fits, std::string* r,
                        std::string* rmse) {
    std::vector<double> rs, rmses;
    for (const FitResult* fit : fits) {
      if (!fit) continue;
      // An undefined r counts as 0 in mean_r, so a model with an undefined correlation is not
      // averaged over fewer experiments. An undefined rmse is averaged as it stands.
      rs.push_back(std::isnan(fit->agreement.r) ? 0.0 : fit->agreement.r);
      rmses.push_back(fit->agreement.rmse);
    }
    *r = number(mean(rs));
    *rmse = number(mean(rmses));
  };
  size_t next = 0;
  for (size_t m = 0; m < battery.models.size(); ++m) {
    const LikelihoodResult& l = battery.likelihoods[m];
    std::vector<const FitResult*> fits;
    for (const Experiment& experiment : battery.experiments) {
      // The running index follows describeModels's order: one fit per percent-correct experiment
      // for each model.
      fits.push_back(experiment.report == Report::kPercentCorrect ? &battery.fits[next++]
                                                                  : nullptr);
    }
    std::string r, rmse;
    means(fits, &r, &rmse);
    tsv += modelLabel(battery.models[m]) + '\t' + modelKindName(battery.models[m]) + '\t' +
           number(l.fitted ? l.fit.fit.logLikelihood : kUndefined) + '\t' +
           number(l.fitted ? l.fit.criteria.aic : kUndefined) + '\t' +
           number(l.fitted ? l.fit.criteria.bic : kUndefined) + '\t' +
           number(l.fitted && l.heldOut ? l.fit.heldOut : kUndefined) + '\t' + r + '\t' + rmse;
    for (size_t e = 0; e < battery.experiments.size(); ++e) {
      if (fits[e]) {
        tsv += '\t' + number(fits[e]->agreement.r) + '\t' + number(fits[e]->agreement.rmse);
      } else {
        // Indexes this model's block of condition results, which is one full set of conditions
        // long per model.
        const size_t base = m * conditions + firstCondition[e];
        for (size_t c = 0; c < battery.experiments[e].conditions.size(); ++c) {
          tsv += '\t' + number(battery.conditions[base + c].d);
        }
      }
    }
    tsv += '\n';
  }
  const std::vector<size_t> fitted = fittedExperiments(battery);
  for (const ReferenceResult& reference : battery.references) {
    std::vector<const FitResult*> fits(battery.experiments.size(), nullptr);
    // References exist only for fitted experiments. Other percent-correct experiments print NA,
    // and other experiments print NA in each d column.
    for (size_t x = 0; x < fitted.size(); ++x) fits[fitted[x]] = &reference.agreement[x];
    std::string r, rmse;
    means(fits, &r, &rmse);
    tsv += std::string(referenceName(reference.fit.kind)) + "\treference\t" +
           number(reference.fit.logLikelihood) + '\t' + number(reference.fit.criteria.aic) + '\t' +
           number(reference.fit.criteria.bic) + '\t' + number(reference.fit.heldOut) + '\t' + r +
           '\t' + rmse;
    for (size_t e = 0; e < battery.experiments.size(); ++e) {
      const Experiment& experiment = battery.experiments[e];
      if (experiment.report == Report::kPercentCorrect) {
        tsv += fits[e]
                   ? '\t' + number(fits[e]->agreement.r) + '\t' + number(fits[e]->agreement.rmse)
                   : "\tNA\tNA";
      } else {
        for (size_t c = 0; c < experiment.conditions.size(); ++c) tsv += "\tNA";
      }
    }
    tsv += '\n';
  }
  return tsv;
}
