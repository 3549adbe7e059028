// Fuzzes the parameter file: any bytes as param03.tmp, read by a fresh System
// and by the reader the commands use, which must agree; what the writer makes
// of the parameters read reads back the same.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "model/parameters.h"
#include "model/system.h"

namespace {

// Whatever the file holds, the target items stay a sane, line-shaped list.
void checkTargetItems(const SpecialItems& items) {
  fuzz::check(items.itemCount >= 0 && items.itemCount <= 10000, "itemCount out of 0..10000");
  fuzz::check(items.itemCount == 0 || items.itemArray != nullptr, "items counted but no array");
  for (int i = 0; i < items.itemCount; ++i) {
    fuzz::check(items.itemArray[i].name.find('\n') == std::string::npos,
                "an item name spans a line feed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silenceCout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::scratchPath("param03.tmp");
  fuzz::writeFile(path, data, size);
  System system;
  system.loadParametersFromFile(path);
  checkTargetItems(system.specialItems);

  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const ParameterFile read = parseParameterFile(in);
  fuzz::check(read.resultFileMode == system.resultFileMode &&
                  read.parameters.memory == system.stimuliChunksSizeMax &&
                  read.parameters.focus == system.focusSizeMax,
              "the readers disagree on a number");
  fuzz::check(!read.targetsRead ||
                  static_cast<int>(read.parameters.targets.size()) == system.specialItems.itemCount,
              "the readers disagree on the targets");
  // A name that ends with a carriage return loses it as a line's end would.
  for (const std::string& name : read.parameters.targets) {
    if (!name.empty() && name.back() == '\r') return 0;
  }
  std::istringstream written(parameterFileText(read.parameters, read.resultFileMode));
  const ParameterFile again = parseParameterFile(written);
  fuzz::check(again.resultFileMode == read.resultFileMode &&
                  again.parameters.memory == read.parameters.memory &&
                  again.parameters.focus == read.parameters.focus &&
                  again.parameters.targets == read.parameters.targets && again.messages.empty(),
              "the written file reads back otherwise");
  return 0;
}
