// Reading the commands' input files.
//
// Every input is read once, whole, so that a pipe or a process substitution
// gives what it holds. "-" is standard input. A read error is an error, never
// an early end of file. A UTF-8 byte-order mark at the start is skipped:
// editors on some systems put one there, and it would otherwise stick to the
// first syllable or name.
#ifndef SYLLEX_RESEARCH_CORE_INPUT_H_
#define SYLLEX_RESEARCH_CORE_INPUT_H_

#include <string>

// The name messages give an input: "standard input" for "-", else the path.
std::string inputName(const std::string& path);

// The whole content of the input. Throws InputError (line 0) naming the input
// and the system's reason when it cannot be opened or read, or is a folder.
std::string readInput(const std::string& path);

// Removes a UTF-8 byte-order mark from the start of the text, if there is one.
void skipByteOrderMark(std::string* text);

#endif  // SYLLEX_RESEARCH_CORE_INPUT_H_
