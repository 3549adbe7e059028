/*
 * Keeps each target item's time course. Values add into blocks of timeCourseSize, and each
 * finished block's mean fills the next of 10 slots. buildSpecialItem must run before any value is
 * added.
 */
#include "reports/special_item.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <sstream>

#include "containers/messages.h"

void SpecialItem::buildSpecialItem(int n) {
  averagedTimeCourseSize = 0;
  averagedTimeCourseSizeMax = 10;
  timeCourseIndex = 0;
  // For example, n = 95 gives blocks of 9, so 90 values fill every slot and the last 5 stay in
  // blockSum. Any n below 10 gives blocks of 0.
  timeCourseSize = n / averagedTimeCourseSizeMax;
  averagedTimeCourse.reset(new double[averagedTimeCourseSizeMax]());
  blockSum = 0.0;
}

void SpecialItem::addValue(double value) {
  if (timeCourseIndex < timeCourseSize) {
    blockSum += value;
    ++timeCourseIndex;
  } else {
    engineMessages() << "ERREUR : le tableau timeCourse depasse la borne sup." << '\n';
  }
  // With blocks of 0, every value reports an error and still writes a NaN mean.
  if (timeCourseIndex >= timeCourseSize) {
    timeCourseIndex = 0;
    calculateAverageValue();
  }
}

void SpecialItem::addValuesAcrossBlocks(double value, int count) {
  // Up to the block's end in one loop; addValue completes the block.
  while (count > 0) {
    // This stops one value short of the block's end so that addValue closes the block. For
    // example, with size 9, index 3 and count 10: 5 values go in plainly, addValue averages, then
    // 4 more reach index 4.
    const int plain = std::min(count, timeCourseSize - 1 - timeCourseIndex);
    for (int i = 0; i < plain; ++i) blockSum += value;
    timeCourseIndex += std::max(plain, 0);
    count -= std::max(plain, 0);
    if (count > 0) {
      addValue(value);
      --count;
    }
  }
}

void SpecialItem::calculateAverageValue() {
  const double sum = blockSum;
  blockSum = 0.0;
  // The mean of an empty block is not a number (inputs of fewer than 10 ids).
  const double mean =
      timeCourseSize > 0 ? sum / timeCourseSize : std::numeric_limits<double>::quiet_NaN();
  if (averagedTimeCourseSize < averagedTimeCourseSizeMax) {
    averagedTimeCourse[averagedTimeCourseSize++] = mean;
  } else {
    // Past 10 blocks, the mean is dropped.
    engineMessages() << "ERREUR : le tableau averagedTimeCourse depasse la borne sup." << '\n';
  }
}

std::string SpecialItem::toString() const {
  std::ostringstream out;
  out << name << " : ";
  for (int i = 0; i < averagedTimeCourseSizeMax; ++i) out << averagedTimeCourse[i] << " ";
  return out.str();
}

SpecialItems::~SpecialItems() { delete[] itemArray; }

void SpecialItems::buildSpecialItems(int n) {
  delete[] itemArray;
  // The old items go with their names, and n ≤ 0 leaves no items.
  itemArray = n > 0 ? new SpecialItem[n] : nullptr;
  itemCount = n > 0 ? n : 0;
}

void SpecialItems::buildAllSpecialItems(int n) {
  for (int i = 0; i < itemCount; ++i) itemArray[i].buildSpecialItem(n);
}

std::string SpecialItems::toString() const {
  std::string text;
  for (int i = 0; i < itemCount; ++i) text += itemArray[i].toString() + "\n";
  return text;
}
