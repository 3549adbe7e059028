#include "model/focus_window.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// A type whose prefixes need more nodes than this is too irregular to keep.
int nodeLimit(int syllables) { return 8 * syllables + 64; }
// Too many types for the pieces they serve: start again.
constexpr size_t kTypesKept = 4096;
}  // namespace

size_t FocusWindow::KeyHash::operator()(const std::vector<int>& key) const {
  uint64_t hash = 1469598103934665603ULL;
  for (int id : key) hash = (hash ^ static_cast<uint32_t>(id)) * 1099511628211ULL;
  return static_cast<size_t>(hash ^ (hash >> 29));
}

FocusWindow::FocusWindow(const Chunks& table, const KeptCounts& counts)
    : table_(table), counts_(counts), matcher_(table, counts) {}

void FocusWindow::invalidate() {
  valid_ = false;
  runs_.clear();
  types_.clear();
  typeIds_.clear();
  longestType_ = 1;
}

void FocusWindow::forgetInput() {
  invalidate();
  boundarySearch_ = BoundarySearch();
}

bool FocusWindow::inStep(const IntList& stream) const {
  return valid_ && stream_ == &stream && items_ == stream.items.get() &&
         origin_ - consumed_ == stream.last - 1 && consumed_ < end_;
}

void FocusWindow::restart(const IntList& stream) {
  if (!valid_ || types_.size() > kTypesKept) invalidate();
  runs_.clear();
  valid_ = true;
  stream_ = &stream;
  items_ = stream.items.get();
  origin_ = stream.last - 1;
  consumed_ = 0;
  scanned_ = 0;
  findUtteranceEnd(stream);
}

// The next boundary is searched for once: the stream only loses its oldest
// elements while learning, so the boundary found stays where it is.
void FocusWindow::findUtteranceEnd(const IntList& stream) {
  const bool known = boundarySearch_.items == stream.items.get() &&
                     boundarySearch_.first == stream.first && boundarySearch_.from >= origin_ &&
                     boundarySearch_.found < origin_;
  if (!known) {
    int index = origin_;
    while (index >= stream.first && stream.items[index] != 0) --index;
    boundarySearch_ = {stream.items.get(), stream.first, origin_, index};
  }
  end_ = origin_ - boundarySearch_.found;
  atBoundary_ = boundarySearch_.found >= stream.first;
}

// Bits are added in another order and grouping than the newest-first sum of
// D(m): both lie within a few units of rounding per term of the exact sum of
// the same codelengths, all of them nonnegative. Over at most W syllables
// there are at most W elements and W runs; pieces hold at most longestType_
// elements. The factor 2 covers the products of rounding errors.
double FocusWindow::margin(int syllables) const {
  const double unit = 1.0 / 9007199254740992.0;  // 2^-53
  return (3.0 * syllables + longestType_ + 16.0) * 2.0 * unit;
}

bool FocusWindow::decide(const IntList& stream, double capacity) {
  if (!inStep(stream)) restart(stream);
  ++decision_;
  const int length = end_ - consumed_;
  // Every element costs at most log2(T) bits, the codelength of a chunk used
  // once: a capacity above length times that is never reached.
  const double ceiling = std::log2(static_cast<double>(counts_.total()));
  if (static_cast<double>(length) * ceiling * (1.0 + margin(length)) < capacity) {
    return decideWhole();
  }
  double before = 0.0;  // the size of the pieces before piece `from` of run r
  size_t r = 0;
  int from = 0;
  for (;;) {
    if (r < runs_.size() && from == runs_[r].count) {
      ++r;
      from = 0;
      continue;
    }
    if (r == runs_.size()) {
      if (scanned_ >= end_) break;
      // Scanning on may lengthen the last run: its new pieces come next.
      if (r > 0) from = runs_[--r].count;
      if (!scanTo(scanned_ + std::max(64, scanned_ - consumed_))) return false;
      continue;
    }
    const Run run = runs_[r];
    if (!refresh(run.type)) return false;
    const Type& type = types_[run.type];
    const int pieceLength = static_cast<int>(type.syllables.size());
    const double slack = margin(run.offset + run.count * pieceLength - consumed_);
    const double lastBefore = before + (run.count - 1 - from) * type.size;
    if ((lastBefore + type.largest) * (1.0 + slack) >= capacity) {
      // The first piece whose largest prefix may reach the capacity.
      int low = from;
      int high = run.count - 1;
      while (low < high) {
        const int middle = low + (high - low) / 2;
        if ((before + (middle - from) * type.size + type.largest) * (1.0 + slack) < capacity) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      for (int piece = low; piece < run.count; ++piece) {
        const double pieceBefore = before + (piece - from) * type.size;
        for (int l = 1; l <= pieceLength; ++l) {
          const double size = pieceBefore + type.nodeSize[type.prefixNode[l]];
          if (size * (1.0 + slack) < capacity) continue;
          if (size * (1.0 - slack) >= capacity || exactSize(r, piece, l) >= capacity) {
            stop_ = Stop::kCapacity;
            taken_ = run.offset + piece * pieceLength + l - consumed_;
            endRun_ = r;
            endPiece_ = piece;
            endLength_ = l;
            return true;
          }
        }
      }
    }
    before += (run.count - from) * type.size;
    from = run.count;
  }
  return decideWhole();
}

bool FocusWindow::decideWhole() {
  stop_ = atBoundary_ ? Stop::kBoundary : Stop::kEnd;
  taken_ = end_ - consumed_;
  endRun_ = SIZE_MAX;
  endPiece_ = 0;
  endLength_ = 0;
  return true;
}

// Newest element first, as a list's size is added up: the prefix's elements,
// then the whole pieces before it, newest piece first.
double FocusWindow::exactSize(size_t run, int piece, int length) const {
  double size = 0.0;
  auto addNewestFirst = [&](const Type& type, int node) {
    for (; node > 0; node = type.nodes[node].parent) {
      size += counts_.codelength(type.nodes[node].element);
    }
  };
  const Type& last = types_[runs_[run].type];
  addNewestFirst(last, last.prefixNode[length]);
  for (size_t r = run + 1; r-- > 0;) {
    const Type& type = types_[runs_[r].type];
    const int whole = type.prefixNode[type.syllables.size()];
    for (int p = (r == run ? piece : runs_[r].count) - 1; p >= 0; --p) addNewestFirst(type, whole);
  }
  return size;
}

bool FocusWindow::scanTo(int target) {
  target = std::min(target, end_);
  while (scanned_ < target) {
    const int cut = nextCut(scanned_);
    key_.clear();
    for (int offset = scanned_; offset < cut; ++offset) key_.push_back(syllableAt(offset));
    const int type = typeOf(key_);
    if (type < 0) return false;
    Run* back = runs_.empty() ? nullptr : &runs_.back();
    if (back != nullptr && back->type == type) {
      ++back->count;
    } else {
      runs_.push_back({type, 1, scanned_});
    }
    scanned_ = cut;
  }
  return true;
}

// The first cut after from, itself a cut: the first position that no
// occurrence starting at or after from straddles. Occurrences lie within the
// utterance.
int FocusWindow::nextCut(int from) const {
  int reach = from + 1;
  for (int start = from; start < reach; ++start) {
    int node = table_.childNode(0, syllableAt(start));
    for (int next = start + 1; next < end_ && node >= 0; ++next) {
      node = table_.childNode(node, syllableAt(next));
      if (node < 0 || next + 1 <= reach) continue;
      for (int id : table_.nodeIds(node)) {
        if (!table_.chunks[id].isDeleted) {
          reach = next + 1;
          break;
        }
      }
    }
  }
  return reach;
}

int FocusWindow::typeOf(const std::vector<int>& syllables) {
  const auto found = typeIds_.find(syllables);
  if (found != typeIds_.end()) return types_[found->second].broken ? -1 : found->second;
  const int id = static_cast<int>(types_.size());
  types_.emplace_back();
  types_.back().syllables = syllables;
  typeIds_.emplace(syllables, id);
  longestType_ = std::max(longestType_, static_cast<int>(syllables.size()));
  return build(types_.back()) ? id : -1;
}

// One pass of the matcher over the syllables gives every prefix's
// factorization in turn. The elements that end before the lowest position
// that an added syllable changed are those of the previous prefix, so each
// prefix's node extends an ancestor of the previous one.
bool FocusWindow::build(Type& type) {
  const int length = static_cast<int>(type.syllables.size());
  type.nodes.assign(1, {-1, 0});
  type.depth.assign(1, 0);
  type.prefixNode.assign(1, 0);
  type.checked = 0;
  type.broken = false;
  path_.clear();
  ends_.clear();
  matcher_.clear();
  for (int l = 0; l < length; ++l) {
    const int low = matcher_.add(type.syllables[l]);
    while (!ends_.empty() && ends_.back() >= low) {
      ends_.pop_back();
      path_.pop_back();
    }
    int position = ends_.empty() ? 0 : ends_.back() + 1;
    added_.clear();
    matcher_.elementsFrom(position, added_);
    for (int id : added_) {
      const int parent = path_.empty() ? 0 : path_.back();
      type.nodes.push_back({parent, id});
      type.depth.push_back(type.depth[parent] + 1);
      path_.push_back(static_cast<int>(type.nodes.size()) - 1);
      position += static_cast<int>(table_.definition(id).size());
      ends_.push_back(position - 1);
    }
    type.prefixNode.push_back(path_.empty() ? 0 : path_.back());
    if (static_cast<int>(type.nodes.size()) > nodeLimit(length)) {
      type.broken = true;
      return false;
    }
  }
  matcher_.candidateIds(type.candidates);
  type.nodeSize.assign(type.nodes.size(), 0.0);
  return true;
}

bool FocusWindow::ordered(int a, int b) const {
  const double x = counts_.codelength(a);
  const double y = counts_.codelength(b);
  return x < y || (x == y && a < b);
}

bool FocusWindow::refresh(int typeId) {
  Type& type = types_[typeId];
  if (type.broken) return false;
  if (type.checked == decision_) return true;
  bool same = true;
  for (size_t k = 0; k < type.candidates.size() && same; ++k) {
    const int id = type.candidates[k];
    same = !table_.chunks[id].isDeleted && (k == 0 || ordered(type.candidates[k - 1], id));
  }
  if (!same && !build(type)) return false;
  type.nodeSize[0] = 0.0;
  for (size_t n = 1; n < type.nodes.size(); ++n) {
    type.nodeSize[n] =
        type.nodeSize[type.nodes[n].parent] + counts_.codelength(type.nodes[n].element);
  }
  type.size = type.nodeSize[type.prefixNode.back()];
  type.largest = 0.0;
  for (size_t l = 1; l < type.prefixNode.size(); ++l) {
    type.largest = std::max(type.largest, type.nodeSize[type.prefixNode[l]]);
  }
  type.checked = decision_;
  return true;
}

int FocusWindow::elementCount() {
  if (endRun_ == SIZE_MAX && !scanTo(end_)) return INT_MAX;  // a count needs every piece
  int count = 0;
  const size_t runs = std::min(endRun_, runs_.size() - 1);
  for (size_t r = 0; r < runs_.size() && r <= runs; ++r) {
    const Run& run = runs_[r];
    refresh(run.type);
    const Type& type = types_[run.type];
    const int whole = type.depth[type.prefixNode.back()];
    if (r < endRun_) {
      count += run.count * whole;
    } else {
      count += endPiece_ * whole + type.depth[type.prefixNode[endLength_]];
    }
  }
  return count;
}

void FocusWindow::addElements(const Type& type, int node, std::vector<int>& oldestFirst) const {
  const size_t from = oldestFirst.size();
  for (; node > 0; node = type.nodes[node].parent) oldestFirst.push_back(type.nodes[node].element);
  std::reverse(oldestFirst.begin() + static_cast<long>(from), oldestFirst.end());
}

void FocusWindow::collect(int limit) {
  elements_.clear();
  auto full = [&] { return static_cast<int>(elements_.size()) >= limit; };
  // A piece the window cannot keep is factorized on its own.
  auto addPiece = [&](int typeId, int length) {
    if (refresh(typeId)) {
      const Type& type = types_[typeId];
      addElements(type, type.prefixNode[length], elements_);
      return;
    }
    matcher_.clear();
    for (int l = 0; l < length; ++l) matcher_.add(types_[typeId].syllables[l]);
    matcher_.elementsFrom(0, elements_);
  };
  size_t r = 0;
  int from = 0;  // the first piece of run r not laid out
  while (!full()) {
    if (r < runs_.size() && from == runs_[r].count && r != endRun_) {
      ++r;
      from = 0;
      continue;
    }
    if (r == runs_.size()) {
      if (endRun_ != SIZE_MAX || scanned_ >= end_) break;
      const int rest = scanned_;
      if (r > 0) from = runs_[--r].count;
      if (!scanTo(scanned_ + std::max(2, (scanned_ - consumed_) / 2))) {
        // Beyond what the window can keep, the rest is one factorization:
        // it begins at a cut.
        matcher_.clear();
        for (int offset = rest; offset < end_; ++offset) matcher_.add(syllableAt(offset));
        matcher_.elementsFrom(0, elements_);
        break;
      }
      continue;
    }
    const Run run = runs_[r];
    const int length = static_cast<int>(types_[run.type].syllables.size());
    const int pieces = r == endRun_ ? endPiece_ : run.count;
    for (; from < pieces && !full(); ++from) addPiece(run.type, length);
    if (r == endRun_) {
      if (endLength_ > 0 && !full()) addPiece(run.type, endLength_);
      break;
    }
  }
  if (static_cast<int>(elements_.size()) > limit) elements_.resize(limit);
}

void FocusWindow::layOut(IntList& list, int limit) {
  collect(limit);
  for (int id : elements_) list.addFirst(id);
}

int FocusWindow::leadingRun(int id, bool* all) {
  for (int limit = 8;; limit *= 2) {
    collect(limit);
    const auto other =
        std::find_if(elements_.begin(), elements_.end(), [id](int e) { return e != id; });
    *all = other == elements_.end() && static_cast<int>(elements_.size()) < limit;
    if (other != elements_.end() || *all) return static_cast<int>(other - elements_.begin());
  }
}

void FocusWindow::consumed(int syllables) {
  if (!valid_) return;
  int rest = syllables;
  while (rest > 0 && !runs_.empty()) {
    Run& front = runs_.front();
    const Type& type = types_[front.type];
    const int length = static_cast<int>(type.syllables.size());
    if (--front.count == 0) {
      runs_.pop_front();
    } else {
      front.offset += length;
    }
    if (rest < length) {
      // What is left of the piece is a piece of its own: the cut before it
      // is the new start of the utterance.
      key_.assign(type.syllables.begin() + rest, type.syllables.end());
      const int suffix = typeOf(key_);
      if (suffix < 0) {
        invalidate();
        return;
      }
      runs_.push_front({suffix, 1, consumed_ + rest});
    }
    consumed_ += std::min(rest, length);
    rest -= std::min(rest, length);
  }
  consumed_ += rest;
  scanned_ = std::max(scanned_, consumed_);
  if (types_.size() > kTypesKept && types_.size() > 8 * runs_.size()) invalidate();
}
