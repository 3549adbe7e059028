// The names of an enum's values. One table a type, written beside the enum,
// drives parsing, naming, a command's choices and the Python docstrings, so
// a name is spelled once:
//
//   enum class Format { kCorpus, kGold, kTagged };
//   template <>
//   inline const ChoiceTable<Format> kChoices<Format> = {
//       {Format::kCorpus, "corpus"}, {Format::kGold, "gold"}, {Format::kTagged, "tagged"}};
//
// Every value has exactly one name; the table's order is the order choices are
// listed in.
#ifndef SYLLEX_RESEARCH_CORE_CHOICES_H_
#define SYLLEX_RESEARCH_CORE_CHOICES_H_

#include <initializer_list>
#include <string>
#include <vector>

#include "research/core/errors.h"
#include "research/core/suggestions.h"

template <typename E>
struct Choice {
  E value;
  const char* name;
};

template <typename E>
using ChoiceTable = std::initializer_list<Choice<E>>;

// Specialised beside each enum.
template <typename E>
const ChoiceTable<E> kChoices;

// The value named, or false when no value has that name.
template <typename E>
bool parseChoice(const std::string& name, E* value) {
  for (const Choice<E>& choice : kChoices<E>) {
    if (name == choice.name) {
      *value = choice.value;
      return true;
    }
  }
  return false;
}

template <typename E>
const char* choiceName(E value) {
  for (const Choice<E>& choice : kChoices<E>) {
    if (choice.value == value) return choice.name;
  }
  return "";
}

// Every name, in the table's order.
template <typename E>
std::vector<std::string> choiceNames() {
  std::vector<std::string> names;
  for (const Choice<E>& choice : kChoices<E>) names.push_back(choice.name);
  return names;
}

// "a, b or c", for messages and docstrings.
inline std::string listedChoices(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return text;
}

template <typename E>
std::string listedChoices() {
  return listedChoices(choiceNames<E>());
}

// " (did you mean "gold"?)" when name is a likely slip for one of names, else "".
inline std::string didYouMean(const std::string& name, const std::vector<std::string>& names,
                              const std::string& quote = "\"") {
  const std::string close = closestName(name, names);
  return close.empty() ? "" : " (did you mean " + quote + close + quote + "?)";
}

// The value named; what names the choice in the message: UsageError
// "measure must be "ftp", "btp" or "mi", not "x"", and "(did you mean "mi"?)"
// after a likely slip. Only the values of allowed, when it is not empty.
template <typename E>
E choiceNamed(const std::string& name, const std::string& what,
              const std::vector<E>& allowed = {}) {
  std::vector<std::string> names, quoted;
  for (const Choice<E>& choice : kChoices<E>) {
    bool among = allowed.empty();
    for (E value : allowed) among = among || value == choice.value;
    if (!among) continue;
    if (name == choice.name) return choice.value;
    names.push_back(choice.name);
    quoted.push_back('"' + names.back() + '"');
  }
  throw UsageError(what + " must be " + listedChoices(quoted) + ", not \"" + name + "\"" +
                   didYouMean(name, names));
}

#endif  // SYLLEX_RESEARCH_CORE_CHOICES_H_
