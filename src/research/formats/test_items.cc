/*
 * Reads and writes test-item files and builds the warning for items that hold unheard syllables.
 * parseTestItems walks the text line by line and splits each line with fields. It skips blank rows
 * and a leading "item<TAB>class" header, and refuses header look-alikes and rows of three or more
 * fields. Each remaining item goes to parseTestItem, which refuses malformed items and converts
 * the rest with wordOfName. testItemsText writes the same header, so its output reads back through
 * parseTestItems.
 */
#include "research/formats/test_items.h"

#include <algorithm>

#include "model/input_format.h"
#include "research/core/lines.h"

namespace {

// Splits a line into its fields: at tabs when it has any, else at blanks.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  // The choice is made per line: a line holding any tab is split only at tabs, so blanks inside a
  // field stay there and are trimmed only at its ends.
  const char separator = line.find('\t') != std::string::npos ? '\t' : ' ';
  size_t i = 0;
  // The <= lets a field after a trailing separator be seen. In tab mode every field is kept even
  // when empty, so "tu/pi<TAB><TAB>word" gives three fields and is refused; in blank mode empty
  // fields are dropped, so a run of blanks acts as one separator.
  while (i <= line.size()) {
    size_t end = i;
    while (end < line.size() && line[end] != separator &&
           (separator == '\t' || !isBlank(line[end]))) {
      ++end;
    }
    size_t first = i, last = end;
    while (first < last && isBlank(line[first])) ++first;
    while (last > first && isBlank(line[last - 1])) --last;
    if (last > first || separator == '\t') out.push_back(line.substr(first, last - first));
    i = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string joined(const std::vector<std::string>& row) {
  std::string text;
  // Tabs are written as <TAB> so that a row quoted in an error message shows where its fields
  // split.
  for (const std::string& field : row) text += (text.empty() ? "" : "<TAB>") + field;
  return text;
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
    // Every line counts, blank ones too, so number is the file's own line for error messages.
    ++number;
    if (row.empty()) continue;
    // first stays true only until the first non-blank row, so a header is recognised there alone;
    // a later "item<TAB>class" row is read as an item.
    const bool header = first && row.size() == 2 && row[0] == "item" && row[1] == "class";
    if (header) {
      first = false;
      continue;
    }
    if (first && (row[0] == "item" || (row.size() == 2 && row[1] == "class"))) {
      throw InputError(name, number,
                       "\"" + joined(row) +
                           "\" looks like a header: the one header a test-item file may have is "
                           "\"item<TAB>class\"");
    }
    first = false;
    if (row.size() > 2) throw InputError(name, number, "more than two fields (item, class)");
    // A row of one field gets an empty class.
    items.push_back(parseTestItem(row[0], row.size() > 1 ? row[1] : "", name, number));
  }
  return items;
}

TestItem parseTestItem(const std::string& item, const std::string& label, const std::string& name,
                       int line) {
  if (item.empty()) throw InputError(name, line, "empty item");
  // A comma or a blank is no part of a syllable a corpus could hold: the
  // row was written in another layout.
  if (item.find(',') != std::string::npos) {
    throw InputError(name, line,
                     "item \"" + item +
                         "\" holds a comma: an item and its class are separated by a tab "
                         "(item<TAB>class), the syllables of an item by \"/\"");
  }
  if (std::any_of(item.begin(), item.end(), [](char c) { return isBlank(c) || c == '\n'; })) {
    throw InputError(name, line,
                     "item \"" + item +
                         "\" holds a blank: the syllables of an item are separated by \"/\", its "
                         "class is a field of its own");
  }
  // The item is converted only after the comma and blank checks; a result for which
  // syllablesOfWord gives nothing is refused.
  const std::string word = wordOfName(item);
  if (syllablesOfWord(word).empty()) {
    throw InputError(name, line, "empty syllable in item \"" + item + "\"");
  }
  return TestItem{word, label, line};
}

std::string testItemsText(const std::vector<TestItem>& items) {
  // The output reads back through parseTestItems: the header is skipped, and an item with an empty
  // class is written as "x<TAB>", whose trailing empty field is dropped, so the class comes back
  // empty.
  std::string text = "item\tclass\n";
  for (const TestItem& item : items) text += item.item + "\t" + item.label + "\n";
  return text;
}

std::string unheardItemsWarning(const std::vector<TestItem>& items, const std::vector<bool>& heard,
                                const std::string& name) {
  size_t count = 0, first = items.size();
  // Only items that have a heard flag are examined, and first keeps the index of the first unheard
  // one. Example: heard {true, false, true, false} for four items gives count 2 and first 1.
  for (size_t i = 0; i < items.size() && i < heard.size(); ++i) {
    if (heard[i]) continue;
    if (count++ == 0) first = i;
  }
  if (count == 0) return "";
  const TestItem& item = items[first];
  const std::string where =
      item.line > 0 ? " (" + name + ":" + std::to_string(item.line) + ")" : "";
  return name + ": " + std::to_string(count) + " of " + std::to_string(items.size()) +
         " test items hold a syllable never heard, the first \"" + item.item + "\"" + where +
         "; their measures are NA";
}
