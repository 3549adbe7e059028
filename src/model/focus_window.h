// FocusWindow: the focus of a long utterance, decided without growing it
// syllable by syllable and kept from one step to the next.
//
// Growing the focus passes through the factorizations D(1), D(2), ... of the
// first m syllables of the utterance and stops at the first m whose size
// (codelengths added up newest element first) reaches the capacity. Where one
// chunk dominates, its codelength tends to 0 and the focus spans thousands of
// syllables; this class finds the same m, and the same focus, at a cost that
// does not grow with the focus.
//
// Cuts. A position of the utterance is a cut when no occurrence of a live
// chunk of two or more syllables straddles it. Chunks replace only their own
// occurrences, so for every m, D(m) is the factorizations of the pieces
// between cuts before m, each on its own, followed by the factorization of
// the first syllables of the next piece; a piece's factorization depends on
// its syllables and on the priority order of the chunks they spell, not on
// where the piece stands. Pieces are grouped by their syllables into types,
// and runs of pieces of one type are stored as one run. A type keeps the
// factorization of each of its prefixes, as a tree of element sequences in
// which each prefix names a node; the sizes of all nodes are added up once a
// step, oldest element first.
//
// Deciding. With the sizes of the pieces, the size of D(m) is known to within
// a small rounding margin (see margin()); a run whose largest possible size
// stays below the capacity by more than the margin is passed in one
// comparison, and inside a run the first piece that may reach the capacity is
// found by bisection. Only a size within the margin of the capacity is added
// up exactly, newest element first. A size that cannot reach the capacity
// anywhere in the utterance (every codelength is at most log2 of the total)
// needs no piece beyond the first ones.
//
// Stepping. The step consumes one element of the focus, which never
// straddles a cut: the rest of the first piece becomes a piece of its own,
// since nothing before the utterance's new start can straddle anything, and
// every later cut stays one. Each position is thus cut and typed once until
// invalidate(); a step examines the runs up to where the focus stops, a
// handful where one chunk dominates, whatever the length of the focus.
// Laying the focus out costs its length, so the step lays out only the
// elements it reads (see System) unless the focus is shown.
//
// Invariants, between calls:
// - the window covers the utterance that begins at the input stream's oldest
//   syllable; runs_ cover its positions from there to scanned_, each run's
//   pieces are consecutive, and every piece boundary is a cut;
// - a type's tree is the factorization of its prefixes with the live chunks
//   and the priority order of the decision it was last checked for (or built
//   at);
// - the cuts stay cuts when a chunk is deleted, so only a chunk that becomes
//   live (created or revived) needs invalidate(), and a rewritten input
//   forgetInput(); a change of the priority order among a type's chunks, or
//   the deletion of one of them, is found when the type is next used, and the
//   type is factorized again;
// - the codelengths are read from the kept counts, which must not change
//   between decide() and the last use of what it decided.
//
// A piece whose prefixes factorize in ways that share little (a long run of
// one syllable under a chunk of two of it alternates with the parity of the
// run) would need a tree quadratic in its length: the window gives up on it
// and the caller grows the focus, as it always did.
#ifndef SYLLEX_MODEL_FOCUS_WINDOW_H_
#define SYLLEX_MODEL_FOCUS_WINDOW_H_

#include <cstddef>
#include <deque>
#include <unordered_map>
#include <vector>

#include "containers/chunks.h"
#include "containers/int_list.h"
#include "model/focus_matcher.h"
#include "model/kept_counts.h"

class FocusWindow {
 public:
  enum class Stop { kCapacity, kBoundary, kEnd };

  // Both must outlive this object.
  FocusWindow(const Chunks& table, const KeptCounts& counts);
  FocusWindow(const FocusWindow&) = delete;
  FocusWindow& operator=(const FocusWindow&) = delete;

  // Forgets the window: a chunk has become live.
  void invalidate();
  // Forgets the window and where the utterance ends: the input or the counts
  // were rewritten.
  void forgetInput();

  // Decides the focus of the stream, whose oldest element must be a syllable,
  // for this capacity. False when a piece is too irregular to be kept (its
  // prefixes' factorizations would not fit a small tree); nothing is decided
  // then and the caller grows the focus itself.
  bool decide(const IntList& stream, double capacity);
  // What stopped the focus: the capacity (its newest element is then to be
  // removed when more than one syllable was taken), a boundary or the end of
  // the stream; and the number of syllables taken.
  Stop stop() const { return stop_; }
  int syllablesTaken() const { return taken_; }
  // The number of elements of the decided factorization (before any
  // removal), and its elements, oldest first, added to the list's newest end:
  // all of them, or the oldest ones up to limit.
  int elementCount();
  void layOut(IntList& list, int limit);
  // How many elements equal to id stand at the oldest end of the decided
  // factorization (before any removal); all tells whether they are all of it.
  int leadingRun(int id, bool* all);

  // The step moved this many syllables from the stream's oldest end, the
  // syllables of one element of the decided factorization.
  void consumed(int syllables);

 private:
  struct Node {
    int parent;
    int element;
  };
  struct Type {
    std::vector<int> syllables;
    // The live chunks of two or more syllables that runs of the syllables
    // spell, in the priority order the tree was built with.
    std::vector<int> candidates;
    // Node 0 is the empty factorization; prefixNode[l] is the factorization
    // of the first l syllables. A node's parent always comes before it.
    std::vector<Node> nodes;
    std::vector<int> prefixNode;
    std::vector<int> depth;  // per node: its number of elements
    std::vector<double> nodeSize;
    double size = 0.0;     // of the whole piece
    double largest = 0.0;  // of its largest prefix
    unsigned checked = 0;  // the decision its sizes belong to
    bool broken = false;   // too irregular to keep
  };
  struct Run {
    int type;
    int count;
    int offset;  // of its first piece, from the window's origin
  };
  struct KeyHash {
    size_t operator()(const std::vector<int>& key) const;
  };

  // Syllable at an offset from the window's origin.
  int syllableAt(int offset) const { return stream_->items[origin_ - offset]; }
  bool inStep(const IntList& stream) const;
  void restart(const IntList& stream);
  bool decideWhole();
  void findUtteranceEnd(const IntList& stream);
  // Cuts the utterance from scanned_ into pieces until scanned_ reaches at
  // least target (or the utterance's end); false if a type failed.
  bool scanTo(int target);
  int nextCut(int from) const;
  // The id of the type of these syllables, made if new; -1 if it failed.
  int typeOf(const std::vector<int>& syllables);
  bool build(Type& type);
  // Checks the type for this decision: factorized again if its chunks' order
  // or liveness changed, its sizes recomputed. False if that failed.
  bool refresh(int typeId);
  bool ordered(int a, int b) const;
  double margin(int syllables) const;
  // The exact size of D(m) for m ending l syllables into the piece j of run r.
  double exactSize(size_t run, int piece, int length) const;
  void addElements(const Type& type, int node, std::vector<int>& oldestFirst) const;
  // Puts the decided factorization's oldest elements, up to limit, in
  // elements_.
  void collect(int limit);

  const Chunks& table_;
  const KeptCounts& counts_;
  FocusMatcher matcher_;
  const IntList* stream_ = nullptr;
  const int* items_ = nullptr;  // the stream's array when the window was made
  bool valid_ = false;
  int origin_ = 0;           // the stream's index of the window's offset 0
  int consumed_ = 0;         // the offset of the stream's oldest syllable
  int end_ = 0;              // the offset just past the utterance
  int scanned_ = 0;          // the offset up to which runs_ cut the utterance
  bool atBoundary_ = false;  // a boundary, not the stream's end, ends it
  // The last search for a boundary: the stream's array and first end, the
  // index it started from and the boundary's index (first - 1 for none).
  struct BoundarySearch {
    const int* items = nullptr;
    int first = 0;
    int from = -1;
    int found = 0;
  };
  BoundarySearch boundarySearch_;
  std::deque<Run> runs_;
  std::vector<Type> types_;
  std::unordered_map<std::vector<int>, int, KeyHash> typeIds_;
  int longestType_ = 1;
  unsigned decision_ = 0;
  // The decision: the run and piece where the focus ends and how many of
  // that piece's syllables it takes (0 when it ends at a cut), or the whole
  // utterance when endRun_ is runs_.size().
  Stop stop_ = Stop::kEnd;
  int taken_ = 0;
  size_t endRun_ = 0;
  int endPiece_ = 0;
  int endLength_ = 0;
  // Scratch: a type's syllables; the elements laid out; building a tree.
  std::vector<int> key_;
  std::vector<int> elements_;
  std::vector<int> added_;
  std::vector<int> path_;
  std::vector<int> ends_;
};

#endif  // SYLLEX_MODEL_FOCUS_WINDOW_H_
