// "Did you mean": the name a slip of the keyboard most likely stood for, so
// that a command's options, a Python function's keywords and the names of
// choices answer a typo the same way.
#ifndef SYLLEX_RESEARCH_CORE_SUGGESTIONS_H_
#define SYLLEX_RESEARCH_CORE_SUGGESTIONS_H_

#include <string>
#include <vector>

// Edits between two texts: insertions, deletions, substitutions and swaps of
// two neighbouring characters, one each (memroy is 1 from memory).
size_t editDistance(const std::string& a, const std::string& b);

// The name of names closest to given, when given is a likely slip for it:
// within 1 edit for a name of up to 5 characters, 2 for a longer one, or the
// start of that name alone (mem for memory). "" when none is; of names
// equally close, the first.
std::string closestName(const std::string& given, const std::vector<std::string>& names);

#endif  // SYLLEX_RESEARCH_CORE_SUGGESTIONS_H_
