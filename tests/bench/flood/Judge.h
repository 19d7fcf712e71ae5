#pragma once
// Whether a window showed every status of a flood step within its deadline.
//
// A sample is one look at the sixteen relay captions, taken between two moments `beginUs` and
// `endUs` of the real-time clock, and the mask they showed. The step's frames were sent at the
// logged times frameUs[i] with the masks 0, 1, 2, ... in order, after a marker frame (mask FFFF)
// that the window had to show first. A sample showing frame v is late by
//     lag = endUs - frameUs[v + 1]      when frame v+1 had been sent by endUs, else 0:
// the time the newer status had been out without being shown. The window "shows every status
// within D" when no sample is later than D, up to `tail` after the step's last frame; so the
// last frame must be shown too.
// The program applies statuses in order, so what it shows only moves forward. A sample that reads
// otherwise caught the captions between two statuses (the program was stopped in the middle of
// setting them for longer than the sampler's repeated read): it counts as unsteady, and as
// showing what the sample before it showed, which can only make the lag look longer.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct CaptionSample {
    int64_t beginUs;
    int64_t endUs;
    int mask; // -1: no steady read
};

struct StepVerdict {
    bool markerShown = false; // the window showed the marker before the step's first frame
    int samples = 0;          // judged samples
    int unsteady = 0;         // of which caught the captions between two statuses
    int64_t maxLagUs = 0;
    double sentRate = 0; // frames per second, from the log
    bool shownInTime = false;
};

constexpr std::uint16_t kMarkerMask = 0xFFFF;

StepVerdict JudgeStep(int64_t markerUs, const std::vector<int64_t>& frameUs,
                      const std::vector<CaptionSample>& samples, int64_t tailUs,
                      int64_t deadlineUs);

std::vector<CaptionSample> ReadSamples(const std::string& path);

} // namespace bench
