/*
 * Reads test items from text, one item and an optional class per line, measures each item against
 * a trained learner, and writes the measures as TSV. parseTestItems cuts the text into lines and
 * splits each with fields, then hands every row to parseTestItem. Errors are InputError with the
 * file name and line number.
 */
#include "research/test_items.h"

#include "model/input_format.h"
#include "research/corpus.h"
#include "research/output.h"

namespace {

// Splits a line into its fields: at tabs when it has any, else at blanks.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  // One tab anywhere makes the whole line tab-separated, so blanks inside a field are kept and
  // only trimmed at its ends: "tu pi\tword" gives "tu pi" and "word".
  const char separator = line.find('\t') != std::string::npos ? '\t' : ' ';
  size_t i = 0;
  while (i <= line.size()) {
    size_t end = i;
    while (end < line.size() && line[end] != separator &&
           (separator == '\t' || !isBlank(line[end]))) {
      ++end;
    }
    size_t first = i, last = end;
    while (first < last && isBlank(line[first])) ++first;
    while (last > first && isBlank(line[last - 1])) --last;
    // Blank mode drops empty fields, so a run of blanks acts as one separator; tab mode keeps
    // them, so "a\t\tb" gives "a", "", "b".
    if (last > first || separator == '\t') out.push_back(line.substr(first, last - first));
    i = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace

std::vector<TestItem> parseTestItems(const std::string& text, const std::string& name) {
  std::vector<TestItem> items;
  size_t start = 0;
  int number = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::vector<std::string> row = fields(text.substr(start, end - start));
    start = end + 1;
    // Blank lines are counted too, so an error names the file's own line.
    ++number;
    if (row.empty()) continue;
    // Only the first non-blank row can be the header; a later "item class" row is read as an item
    // of class "class".
    const bool header = first && row.size() == 2 && row[0] == "item" && row[1] == "class";
    first = false;
    if (header) continue;
    if (row.size() > 2) throw InputError(name, number, "more than two fields (item, class)");
    items.push_back(parseTestItem(row[0], row.size() > 1 ? row[1] : "", name, number));
  }
  return items;
}

TestItem parseTestItem(const std::string& item, const std::string& label, const std::string& name,
                       int line) {
  if (item.empty()) throw InputError(name, line, "empty item");
  const std::string word = wordOfName(item);
  if (syllablesOfWord(word).empty()) {
    throw InputError(name, line, "empty syllable in item \"" + item + "\"");
  }
  return TestItem{word, label};
}

std::vector<TestItemMeasure> measureTestItems(const Learner& learner,
                                              const std::vector<TestItem>& items) {
  std::vector<TestItemMeasure> measures;
  for (const TestItem& item : items) {
    TestItemMeasure measure;
    measure.item = item;
    std::vector<int> syllables;
    measure.heard = true;
    for (const std::string& syllable : syllablesOfWord(item.item)) {
      syllables.push_back(learner.syllableId(syllable));
      // Ids at or below 0 mark the item unheard, but the loop goes on so that every syllable is
      // looked up.
      if (syllables.back() <= 0) measure.heard = false;
    }
    // No chunk is sought when a syllable is unheard; 0 then means no live chunk, and codelength
    // keeps its 10.0 default.
    const int chunk = measure.heard ? learner.liveChunkSpelling(syllables) : 0;
    measure.live = chunk > 0;
    measure.codelength = chunk > 0 ? learner.codelength(chunk) : 10.0;
    if (measure.heard) {
      // bits sums the codelengths of the factorization's pieces; bits and pieces stay 0 for an
      // unheard item, which the TSV prints as NA.
      for (int piece : learner.factorize(syllables)) {
        measure.bits += learner.codelength(piece);
        ++measure.pieces;
      }
    }
    measures.push_back(measure);
  }
  return measures;
}

std::string testItemsTsv(const std::vector<TestItemMeasure>& measures) {
  std::string tsv = "item\tclass\tlive\tcodelength\tbits\tpieces\n";
  for (const TestItemMeasure& m : measures) {
    tsv += m.item.item + '\t' + m.item.label + '\t' + (m.live ? "true" : "false") + '\t' +
           exactNumber(m.codelength) + '\t' + (m.heard ? exactNumber(m.bits) : "NA") + '\t' +
           (m.heard ? std::to_string(m.pieces) : "NA") + '\n';
  }
  return tsv;
}
