// Target items: words whose codelength the learner follows over a run.
//
// A SpecialItem takes one value per consumed syllable; each time
// timeCourseSize values are in, their mean goes to the next of the 10 slots of
// averagedTimeCourse (slots not filled stay 0.0). The block's values are not
// kept: blockSum adds each one as it comes, starting from 0.0, which is the
// very double that adding the block's values in order afterwards gives. An
// item thus holds a few numbers whatever the length of the input.
#ifndef SYLLEX_REPORTS_SPECIAL_ITEM_H_
#define SYLLEX_REPORTS_SPECIAL_ITEM_H_

#include <memory>
#include <string>

class SpecialItem {
 public:
  SpecialItem() = default;
  SpecialItem(const SpecialItem&) = delete;
  SpecialItem& operator=(const SpecialItem&) = delete;

  // Sizes the item for an input of n ids: blocks of n / 10 values.
  void buildSpecialItem(int n);
  void addValue(double value);
  // addValue, count times.
  void addValues(double value, int count) {
    if (timeCourseIndex + count < timeCourseSize) {
      for (int i = 0; i < count; ++i) blockSum += value;
      timeCourseIndex += count;
    } else {
      addValuesAcrossBlocks(value, count);
    }
  }
  void calculateAverageValue();
  std::string toString() const;

  std::string name;
  std::unique_ptr<double[]> averagedTimeCourse;
  double blockSum = 0.0;  // of the timeCourseIndex values of the current block
  int averagedTimeCourseSize = 0;
  int averagedTimeCourseSizeMax = 0;
  int timeCourseIndex = 0;
  int timeCourseSize = 0;

 private:
  void addValuesAcrossBlocks(double value, int count);
};

class SpecialItems {
 public:
  SpecialItems() = default;
  ~SpecialItems();
  SpecialItems(const SpecialItems&) = delete;
  SpecialItems& operator=(const SpecialItems&) = delete;

  void buildSpecialItems(int n);
  void buildAllSpecialItems(int n);
  std::string toString() const;

  SpecialItem* itemArray = nullptr;
  int itemCount = 0;
};

#endif  // SYLLEX_REPORTS_SPECIAL_ITEM_H_
