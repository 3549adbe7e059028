/*
 * Divides a phone transcription into syllables by rules read from a vowel list and an onset list,
 * then writes the result as tagged text or reads it back as a Corpus. parseSyllabificationRules
 * builds the rules. syllabifyPhones reads each line's words closed by ";eword" and hands each one
 * to syllabifyWord. When tolerant, it counts the words without a vowel, and vowellessWarning
 * reports that count. syllabifiedCorpus goes through the tagged text, so the corpus is built by
 * the same parser as a tagged file.
 */
#include "research/formats/syllabify.h"

#include <algorithm>

namespace {

// Joins the phones with single spaces for messages: {"k", "a"} gives "k a".
std::string spaced(const Phones& phones) {
  std::string text;
  for (const std::string& phone : phones) text += (text.empty() ? "" : " ") + phone;
  return text;
}

}  // namespace

SyllabificationRules parseSyllabificationRules(const std::string& vowelsText,
                                               const std::string& onsetsText) {
  SyllabificationRules rules;
  forEachLine(vowelsText, [&](const std::string& line, int) {
    for (const std::string& vowel : tokensOf(line)) rules.vowels.insert(vowel);
  });
  // Each non-empty line is one onset, its phones in order. longestOnset bounds the tails that
  // syllabifyWord tries.
  forEachLine(onsetsText, [&](const std::string& line, int) {
    Phones onset = tokensOf(line);
    rules.longestOnset = std::max(rules.longestOnset, onset.size());
    if (!onset.empty()) rules.onsets.insert(std::move(onset));
  });
  return rules;
}

std::vector<Phones> syllabifyWord(const Phones& word, const SyllabificationRules& rules) {
  std::vector<size_t> vowels;
  for (size_t i = 0; i < word.size(); ++i) {
    if (rules.vowels.count(word[i]) > 0) vowels.push_back(i);
  }
  // A word without a vowel gives no syllables; the caller decides whether to refuse it.
  if (vowels.empty()) return {};
  // starts[k]: where syllable k begins; the first takes the word's beginning.
  std::vector<size_t> starts = {0};
  Phones onset;
  // For each pair of neighbouring vowels, the longest tail of the consonants between them that is
  // a listed onset starts the next syllable. The rest close the previous one. Example: k a s t r a
  // with onsets {t r} and longestOnset 2: first=2, next=5, shortest=3, and "t r" is listed, giving
  // "k a s" and "t r a". With no listed tail, or with two adjacent vowels, start stays at next.
  for (size_t k = 1; k < vowels.size(); ++k) {
    const size_t first = vowels[k - 1] + 1, next = vowels[k];
    size_t start = next;  // no consonant starts the next syllable
    // Only the runs no longer than the longest listed onset can be one.
    const size_t shortest = next - first > rules.longestOnset ? next - rules.longestOnset : first;
    for (size_t from = shortest; from < next; ++from) {
      onset.assign(word.begin() + static_cast<long>(from), word.begin() + static_cast<long>(next));
      if (rules.onsets.count(onset) > 0) {
        start = from;  // the longest listed run, since from grows
        break;
      }
    }
    starts.push_back(start);
  }
  std::vector<Phones> syllables;
  for (size_t k = 0; k < starts.size(); ++k) {
    // The first syllable takes any consonants before the first vowel, and the last takes those
    // after the last vowel.
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : word.size();
    syllables.emplace_back(word.begin() + static_cast<long>(starts[k]),
                           word.begin() + static_cast<long>(end));
  }
  return syllables;
}

Syllabified syllabifyPhones(const std::string& text, const std::string& name,
                            const SyllabificationRules& rules, bool tolerant,
                            const std::function<void()>& everyWord,
                            const std::string& tolerantOption) {
  Syllabified out;
  forEachLine(text, [&](const std::string& line, int number) {
    std::vector<std::vector<Phones>> utterance;
    Phones word;
    for (const std::string& token : tokensOf(line)) {
      if (token == ";esyll") {
        throw InputError(name, number,
                         "\";esyll\" in a phone transcription (phones and \";eword\" only: the "
                         "syllables are what syllabification makes)");
      }
      // Phones holding "/" are refused because the learner's format closes syllables with "/".
      if (token != ";eword") {
        if (token.find('/') != std::string::npos) {
          throw InputError(name, number, "phone \"" + token + "\" contains \"/\"");
        }
        word.push_back(token);
        continue;
      }
      if (word.empty()) throw InputError(name, number, "\";eword\" closes an empty word");
      std::vector<Phones> syllables = syllabifyWord(word, rules);
      if (syllables.empty()) {
        if (!tolerant) {
          throw InputError(name, number,
                           "word \"" + spaced(word) + "\" has no vowel (" + tolerantOption +
                               " keeps it as one syllable)");
        }
        // Every vowelless word is counted, but only the first one's line is kept; the
        // post-increment tests the old count.
        if (out.vowelless++ == 0) out.firstVowellessLine = number;
        syllables.push_back(word);
      }
      utterance.push_back(std::move(syllables));
      word.clear();
      // Called once for each word closed, vowelless ones included.
      if (everyWord) everyWord();
    }
    if (!word.empty()) {
      throw InputError(name, number,
                       "phones \"" + spaced(word) + "\" after the last \";eword\" of the line");
    }
    // A line with no word adds no utterance.
    if (!utterance.empty()) out.utterances.push_back(std::move(utterance));
  });
  return out;
}

std::string vowellessWarning(const Syllabified& syllabified, const std::string& name) {
  const long n = syllabified.vowelless;
  if (n == 0) return "";
  return name + ": " + std::to_string(n) + (n > 1 ? " words" : " word") +
         " without a vowel kept as one syllable, the first on line " +
         std::to_string(syllabified.firstVowellessLine);
}

// Each phone and marker is followed by a space, and the last space becomes the line's end.
std::string toTaggedText(const Syllabified& syllabified) {
  std::string text;
  for (const auto& utterance : syllabified.utterances) {
    std::string line;
    for (const auto& word : utterance) {
      for (const Phones& syllable : word) {
        for (const std::string& phone : syllable) line += phone + ' ';
        line += ";esyll ";
      }
      line += ";eword ";
    }
    line.back() = '\n';
    text += line;
  }
  return text;
}

Corpus syllabifiedCorpus(const Syllabified& syllabified, const std::string& name) {
  // Reading back through parseCorpus gives the corpus the tagged format's checks and invariants.
  // name appears in its messages.
  return parseCorpus(toTaggedText(syllabified), Format::kTagged, name);
}
