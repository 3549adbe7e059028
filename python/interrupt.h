// Ctrl-C during a long run. Learning runs with the GIL released, where Python
// cannot run its signal handlers; so, now and then, the learning loop takes
// the GIL back for a moment and lets them run. A KeyboardInterrupt (or any
// exception a handler raises) then ends the run as a C++ exception that
// carries it. Only the main thread runs Python's handlers, so other threads
// never stop to check.
#ifndef SYLLEX_PYTHON_INTERRUPT_H_
#define SYLLEX_PYTHON_INTERRUPT_H_

#include <pybind11/pybind11.h>

#include <chrono>

namespace syllex_python {

class InterruptCheck {
 public:
  // Called with the GIL held.
  InterruptCheck()
      : main_(pybind11::module_::import("threading")
                  .attr("current_thread")()
                  .is(pybind11::module_::import("threading").attr("main_thread")())),
        last_(std::chrono::steady_clock::now()) {}

  // Called without the GIL, as often as is cheap: looks at the clock, and
  // at most ten times a second at the signals.
  void operator()() {
    if (!main_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    pybind11::gil_scoped_acquire held;
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
  }

 private:
  bool main_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_INTERRUPT_H_
