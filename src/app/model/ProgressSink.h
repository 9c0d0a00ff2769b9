#pragma once

#include <string>

namespace app {

// The progress protocol of the long passes. The progress window implements it; bidctl and tests
// put their own behind it. Headings are UTF-8.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Opens the window when it is not shown. A maximum other than -1 makes the gauge's maximum
    // maximum + 1; the gauge restarts at 0 and shows the heading. False on any failure.
    virtual bool ProgressStart(int maximum, const std::string& heading) = 0;
    // Step 1 advances the gauge by one, -1 leaves it, any other value sets it. A heading that is
    // not blank replaces the shown one. True when the window was shown.
    virtual bool ProgressStep(int step, const std::string& heading) = 0;
    // Fills the gauge and closes the window. True when the window was shown and closed.
    virtual bool ProgressEnd() = 0;
};

// Progress nobody watches: bidctl and tests.
class NoProgress : public ProgressSink {
public:
    bool ProgressStart(int, const std::string&) override { return true; }
    bool ProgressStep(int, const std::string&) override { return true; }
    bool ProgressEnd() override { return true; }
};

} // namespace app
