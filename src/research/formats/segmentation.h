// Which segmentation a segmenter that learns as it goes writes: the one it
// made while hearing the corpus, or the corpus segmented again with what it
// knows at the end. The learner (learner/run.h) and PARSER
// (references/parser.h) say what each means for them.
#ifndef SYLLEX_RESEARCH_FORMATS_SEGMENTATION_H_
#define SYLLEX_RESEARCH_FORMATS_SEGMENTATION_H_

#include "research/core/choices.h"

enum class SegmentationMode { kOnline, kFinal };
template <>
inline const ChoiceTable<SegmentationMode> kChoices<SegmentationMode> = {
    {SegmentationMode::kOnline, "online"}, {SegmentationMode::kFinal, "final"}};

#endif  // SYLLEX_RESEARCH_FORMATS_SEGMENTATION_H_
