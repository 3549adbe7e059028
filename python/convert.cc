/*
 * Binds convert() into the Python module: it reads the corpus in the source format and returns the
 * text written in the target format, after checking the pair of formats. Both format names are
 * keyword-only and have no default.
 */
#include "convert.h"

#include <string>

#include "research/formats/corpus.h"
#include "text.h"

namespace syllex_python {

namespace {

py::str convert(py::handle corpus, py::handle from, py::handle to, py::handle prepared) {
  const Format source = formatArgument(from, "format");
  const Format target = formatArgument(to, "to");
  // Tagged output is refused before anything is read, with a message pointing to syllabify, since
  // the tagged form writes each syllable's phones.
  if (target == Format::kTagged) {
    throw py::value_error(
        "to='tagged' writes the phones of each syllable, which only syllabification gives: "
        "syllex.syllabify(phones, vowels=..., onsets=..., to='tagged')");
  }
  // The pair is checked before the corpus is read, so an unsupported conversion fails without
  // reading a file.
  checkConvertible(source, target);
  return pyText(corpusText(readCorpusObject(corpus, source, prepared, "format"), target));
}

}  // namespace

void bindConvert(py::module_& m) {
  m.def("convert", &convert, py::arg("corpus"), py::kw_only(), py::arg("format"), py::arg("to"),
        py::arg("prepared") = py::none(),
        "convert(corpus, *, format, to, prepared=None) -> str\n\n"
        "Converts a corpus between formats, as syllex-prep --from FORMAT --to TO\n"
        "does, and returns the text it writes. corpus: a str of text, a list of\n"
        "lines or an os.PathLike path. format: 'corpus', 'gold', 'tagged',\n"
        "'wordseg-prepared' (wordseg's prepared text, syllables separated by\n"
        "blanks) or 'wordseg-gold' (wordseg's gold text, words separated by blanks\n"
        "with no mark between syllables: prepared gives the syllables, the prepared\n"
        "text of the same utterances). to: 'corpus', 'gold', 'wordseg-prepared' or\n"
        "'wordseg-gold'; gold and wordseg-gold only from a format that marks words.\n"
        "Both are named: a conversion has no default ends.");
}

}  // namespace syllex_python
