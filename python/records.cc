/*
 * Turns the learner's results into Python objects: plain structs for lexicon entries and steps,
 * lists and dicts of them, and pandas frames with fixed column types. It also parses targets and
 * test items from Python arguments. Records copy the words and numbers they show into their own
 * fields, so a LexiconEntry or Step holds no reference to the learner that made it. bindRecords
 * registers the two classes, with equality, hash and repr built from those fields.
 */
#include "records.h"

#include <pybind11/operators.h>

#include "conversions.h"
#include "model/input_format.h"
#include "research/formats/parameters.h"
#include "research/learner/item_measures.h"
#include "text.h"

namespace syllex_python {

// Every field is compared exactly, codelength included, which matches the tuple hash in
// bindRecords.
bool LexiconRecord::operator==(const LexiconRecord& o) const {
  return word == o.word && codelength == o.codelength && frequency == o.frequency &&
         syllables == o.syllables && id == o.id;
}

// gain is compared only when hasGain is set. Two one-word steps that differ only in their gain
// values therefore compare equal.
bool StepView::operator==(const StepView& o) const {
  return number == o.number && focus == o.focus && consumed == o.consumed && hasGain == o.hasGain &&
         (!hasGain || gain == o.gain) && created == o.created && revived == o.revived &&
         utteranceEnd == o.utteranceEnd && memoryBits == o.memoryBits;
}

// The ids in focus, consumed and created are looked up as words now, so the view stays readable
// after the learner moves on.
StepView stepView(const Learner& learner, const StepRecord& record, double memoryBits) {
  StepView step;
  step.number = record.number;
  for (int id : record.focus) step.focus.push_back(learner.word(id));
  step.consumed = learner.word(record.consumed);
  // A gain exists only when the focus holds at least two words to merge. For example, focus ids
  // {4, 9} give a gain; {4} gives none.
  step.hasGain = record.focus.size() > 1;
  step.gain = record.gain;
  // Only a positive id names a created chunk. Otherwise created stays empty, which optionalText
  // shows to Python as None.
  if (record.created > 0) step.created = learner.word(record.created);
  step.revived = record.revived;
  step.utteranceEnd = record.utteranceEnd;
  step.memoryBits = memoryBits;
  return step;
}

void readTargets(py::handle targets, LearnerParameters* parameters,
                 std::vector<std::string>* given) {
  // A str is itself iterable. Without this check, "abc" would be read as three one-letter targets.
  if (isText(targets)) throw py::type_error("targets must be a sequence of words, not one string");
  for (py::handle target : targets) {
    // given and parameters->targets grow in step, so index t means the same target in both.
    // curvesDict pairs given with the curves by that index.
    given->push_back(cText(target, "a target"));
    parameters->targets.push_back(targetName(given->back(), "targets"));
  }
}

LearnerParameters learnerParameters(py::handle memory, py::handle focus, py::handle targets,
                                    std::vector<std::string>* given) {
  LearnerParameters parameters;
  // Capacities must be 0 to kMaxCapacity here, so a negative value is a ValueError, unlike in
  // parameter_file.
  parameters.memory = static_cast<int>(integerArgument(memory, "memory", 0, kMaxCapacity));
  parameters.focus = static_cast<int>(integerArgument(focus, "focus", 0, kMaxCapacity));
  readTargets(targets, &parameters, given);
  return parameters;
}

py::list lexiconList(const std::vector<LexiconEntry>& lexicon) {
  py::list list;
  for (const LexiconEntry& e : lexicon) {
    list.append(LexiconRecord{e.word, e.codelength, e.frequency, e.syllables, e.id});
  }
  return list;
}

py::dict curvesDict(const std::vector<TargetCurve>& curves, const std::vector<std::string>& given) {
  py::dict dict;
  // Stops at the shorter list, so a curve with no matching entry in given is left out.
  for (size_t t = 0; t < curves.size() && t < given.size(); ++t) {
    py::list values;
    // Each target always gets ten values. For example, a curve of 3 blocks gives its 3 values
    // followed by 7 Nones.
    for (size_t block = 0; block < 10; ++block) {
      if (block < curves[t].blocks.size()) {
        values.append(curves[t].blocks[block]);
      } else {
        values.append(py::none());
      }
    }
    // Keyed by the spelling the caller used. Two targets written the same way share one key, and
    // the later one wins.
    dict[pyText(given[t])] = values;
  }
  return dict;
}

std::vector<TestItem> testItemsFrom(py::handle items) {
  if (isText(items)) throw py::type_error("items must be a sequence of items, not one string");
  std::vector<TestItem> out;
  // index counts from 1, so an error names a place as a person counts it: the second item is "test
  // item 2".
  int index = 0;
  for (py::handle entry : items) {
    ++index;
    std::string item, label;
    if (isText(entry)) {
      item = cText(entry, "a test item");
    } else {
      // Anything that is not a str is converted with tuple(), so a list [item, class] works as
      // well as a tuple. An object that cannot be iterated raises from this conversion.
      py::tuple pair = py::tuple(py::reinterpret_borrow<py::object>(entry));
      if (pair.size() != 2) {
        throw py::value_error("test item " + std::to_string(index) +
                              " must be a string or an (item, class) pair");
      }
      item = cText(pair[0], "a test item");
      label = cText(pair[1], "a test item's class");
    }
    // An item given as a bare string reaches parseTestItem with an empty label.
    out.push_back(parseTestItem(item, label, "items", index));
  }
  return out;
}

py::list segmentationList(const Corpus& corpus) {
  py::list utterances;
  for (const auto& words : utteranceWords(corpus)) utterances.append(pyList(words));
  return utterances;
}

// astype runs after the frame is built, so empty columns, which pandas would give object dtype,
// still get the stated types.
py::object dataFrame(py::dict columns, py::dict types) {
  return py::module_::import("pandas").attr("DataFrame")(columns).attr("astype")(types);
}

namespace {

// Empty text stands for an absent value and becomes None.
py::object optionalText(const std::string& text) {
  return text.empty() ? py::object(py::none()) : py::object(pyText(text));
}

}  // namespace

// rank is the 1-based position in the order given, so the first entry has rank 1.
py::object lexiconFrame(const std::vector<LexiconEntry>& lexicon) {
  py::list rank, word, codelength, frequency, syllables, id;
  for (size_t i = 0; i < lexicon.size(); ++i) {
    rank.append(i + 1);
    word.append(pyText(lexicon[i].word));
    codelength.append(lexicon[i].codelength);
    frequency.append(lexicon[i].frequency);
    syllables.append(lexicon[i].syllables);
    id.append(lexicon[i].id);
  }
  py::dict columns, types;
  columns["rank"] = rank;
  columns["word"] = word;
  columns["codelength"] = codelength;
  columns["frequency"] = frequency;
  columns["syllables"] = syllables;
  columns["id"] = id;
  for (const char* c : {"rank", "frequency", "syllables", "id"}) types[c] = "int64";
  types["codelength"] = "float64";
  return dataFrame(columns, types);
}

// Long form, one row per completed block: a target with 4 blocks gives 4 rows, blocks 1 to 4.
// Targets appear as words converted from their names, not as the caller spelled them, unlike
// curvesDict.
py::object curvesFrame(const std::vector<TargetCurve>& curves) {
  py::list target, block, value;
  for (const TargetCurve& curve : curves) {
    for (size_t b = 0; b < curve.blocks.size(); ++b) {
      target.append(pyText(wordOfName(curve.name)));
      block.append(b + 1);
      value.append(curve.blocks[b]);
    }
  }
  py::dict columns, types;
  columns["target"] = target;
  columns["block"] = block;
  columns["value"] = value;
  types["block"] = "int64";
  types["value"] = "float64";
  return dataFrame(columns, types);
}

// All items are measured first, and one warning is built from the whole list, so a single warning
// covers every unheard item. Unheard items get None for bits and pieces.
py::list testItemsList(const Learner& learner, py::handle items) {
  py::list list;
  const std::vector<TestItemMeasure> measures = measureTestItems(learner, testItemsFrom(items));
  warnOnce(unheardItemsWarning(measures, "items"));
  for (const TestItemMeasure& m : measures) {
    py::dict row;
    row["item"] = pyText(m.item.item);
    row["class"] = pyText(m.item.label);
    row["live"] = m.live;
    row["codelength"] = m.codelength;
    row["bits"] = m.heard ? py::object(py::float_(m.bits)) : py::object(py::none());
    row["pieces"] = m.heard ? py::object(py::int_(m.pieces)) : py::object(py::none());
    list.append(row);
  }
  return list;
}

void bindRecords(py::module_& m) {
  py::class_<LexiconRecord>(m, "LexiconEntry",
                            "A chunk of the lexicon: word (gold form), codelength in bits,\n"
                            "frequency, syllables (its syllable count) and id (its chunk id).")
      .def_property_readonly("word", [](const LexiconRecord& e) { return pyText(e.word); })
      .def_readonly("codelength", &LexiconRecord::codelength)
      .def_readonly("frequency", &LexiconRecord::frequency)
      .def_readonly("syllables", &LexiconRecord::syllables)
      .def_readonly("id", &LexiconRecord::id)
      .def(py::self == py::self)
      .def("__hash__",
           [](const LexiconRecord& e) {
             // The hash is built from the same five fields that operator== compares, so equal
             // entries hash equally.
             return py::hash(
                 py::make_tuple(pyText(e.word), e.codelength, e.frequency, e.syllables, e.id));
           })
      .def("__repr__", [](const LexiconRecord& e) {
        return py::str(
                   "LexiconEntry(word={!r}, codelength={!r}, frequency={}, syllables={}, "
                   "id={})")
            .format(pyText(e.word), e.codelength, e.frequency, e.syllables, e.id);
      });

  // Step's hash uses number alone. Equal steps always share their number, so the hash stays
  // consistent with __eq__.
  py::class_<StepView>(m, "Step",
                       "One learning step: number (1 for the first), focus (its words, oldest\n"
                       "first), consumed (the word moved into the memory), gain (of merging\n"
                       "the focus's first two words, in bits; None with one word), created\n"
                       "(the chunk created or revived, or None), revived, utterance_end (a\n"
                       "boundary or the end of the input follows) and memory_bits (the\n"
                       "memory's size after the step).")
      .def_readonly("number", &StepView::number)
      .def_property_readonly("focus", [](const StepView& s) { return pyList(s.focus); })
      .def_property_readonly("consumed", [](const StepView& s) { return pyText(s.consumed); })
      .def_property_readonly(
          "gain",
          [](const StepView& s) { return s.hasGain ? py::object(py::float_(s.gain)) : py::none(); })
      .def_property_readonly("created", [](const StepView& s) { return optionalText(s.created); })
      .def_readonly("revived", &StepView::revived)
      .def_readonly("utterance_end", &StepView::utteranceEnd)
      .def_readonly("memory_bits", &StepView::memoryBits)
      .def(py::self == py::self)
      .def("__hash__", [](const StepView& s) { return py::hash(py::make_tuple(s.number)); })
      .def("__repr__", [](const StepView& s) {
        // gain is rebuilt here as None when absent, in the same way as the gain property, so repr
        // and attribute agree.
        py::object gain = s.hasGain ? py::object(py::float_(s.gain)) : py::none();
        return py::str(
                   "Step(number={}, focus={!r}, consumed={!r}, gain={!r}, created={!r}, "
                   "revived={}, utterance_end={}, memory_bits={!r})")
            .format(s.number, pyList(s.focus), pyText(s.consumed), gain, optionalText(s.created),
                    s.revived, s.utteranceEnd, s.memoryBits);
      });
}

}  // namespace syllex_python
