/*
 * Suggests the name a mistyped one most likely stood for. editDistance counts edits, with a swap
 * of neighbouring characters counting as one. closestName keeps the nearest name within an
 * allowance set by that name's length, or, failing that, the one name that begins with the given
 * text.
 */
#include "research/core/suggestions.h"

#include <algorithm>

size_t editDistance(const std::string& a, const std::string& b) {
  // Three rows of the table suffice: a swap looks two rows back.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
      // For memroy against memory, the swapped pair takes before's value plus one, so the distance
      // is 1 rather than the 2 that two substitutions would cost.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return previous[b.size()];
}

std::string closestName(const std::string& given, const std::vector<std::string>& names) {
  std::string best;
  size_t bestDistance = 0;
  std::vector<std::string> startingWith;
  for (const std::string& name : names) {
    if (name == given) return name;
    const size_t distance = editDistance(given, name);
    const size_t allowed = name.size() <= 5 ? 1 : 2;
    // Strict < keeps the first of equally close names.
    if (distance <= allowed && (best.empty() || distance < bestDistance)) {
      best = name;
      bestDistance = distance;
    }
    if (!given.empty() && name.compare(0, given.size(), given) == 0) startingWith.push_back(name);
  }
  // A prefix counts only when no name is near enough and exactly one name starts with given, so
  // "m" among "memory" and "mode" suggests nothing.
  if (best.empty() && startingWith.size() == 1) return startingWith.front();
  return best;
}
