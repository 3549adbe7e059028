// Progress of a long call and Ctrl-C during it, in one check: learning runs
// with the GIL released, so now and then (at most ten times a second) the
// loop takes the GIL back for a moment, lets Python's signal handlers run
// (in the main thread, the only one that runs them; a KeyboardInterrupt then
// ends the run as a C++ exception that carries it) and tells the call's
// progress bar, if any, how far it is (syllex/progress.py: a bar at a
// terminal or in a notebook, none otherwise).
#ifndef SYLLEX_PYTHON_PROGRESS_H_
#define SYLLEX_PYTHON_PROGRESS_H_

#include <pybind11/pybind11.h>

#include <chrono>

namespace syllex_python {

class ProgressCheck {
 public:
  // Called with the GIL held: finds the bar the package set up for this
  // call in this thread.
  ProgressCheck()
      : main_(pybind11::module_::import("threading")
                  .attr("current_thread")()
                  .is(pybind11::module_::import("threading").attr("main_thread")())),
        last_(std::chrono::steady_clock::now()) {
    try {
      bar_ = pybind11::module_::import("syllex.progress").attr("current")();
    } catch (const pybind11::error_already_set&) {
      bar_ = pybind11::none();  // the compiled module alone: no bar
    }
  }
  ~ProgressCheck() {
    pybind11::gil_scoped_acquire held;
    bar_ = pybind11::object();
  }
  ProgressCheck(const ProgressCheck&) = delete;
  ProgressCheck& operator=(const ProgressCheck&) = delete;

  // Called without the GIL, as often as is cheap: looks at the clock, and at
  // most ten times a second at the signals and the bar.
  void operator()(long done, long total) {
    if (!main_ && bar_.is_none()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100) && done < total) return;
    last_ = now;
    pybind11::gil_scoped_acquire held;
    if (main_ && PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
    if (!bar_.is_none()) bar_(done, total);
  }
  // The same for a call without a bar: Ctrl-C alone.
  void operator()() { (*this)(0, 1); }

 private:
  bool main_;
  std::chrono::steady_clock::time_point last_;
  pybind11::object bar_;
};

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_PROGRESS_H_
