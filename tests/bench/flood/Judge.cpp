/*
 * Judges one flood step from caption samples, and reads the samples file that judging consumes.
 * JudgeStep walks the samples in file order against the step's logged frame times. It keeps the
 * newest frame index shown so far, counts readings that go back or fit no frame, and keeps the
 * largest lag. ReadSamples parses whitespace-separated "begin end mask" triples and fails on
 * anything else.
 */
#include "Judge.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace bench {

StepVerdict JudgeStep(int64_t markerUs, const std::vector<int64_t>& frameUs,
                      const std::vector<CaptionSample>& samples, int64_t tailUs,
                      int64_t deadlineUs) {
    StepVerdict verdict;
    // With no frames the verdict keeps its defaults, so shownInTime is false.
    if (frameUs.empty())
        return verdict;
    const int count = static_cast<int>(frameUs.size());
    const int64_t first = frameUs.front();
    const int64_t windowEnd = frameUs.back() + tailUs;

    int shown = -1; // index of the frame shown; -1 for none of this step's frames yet
    bool sawEnd = false;
    for (const CaptionSample& sample : samples) {
        // Samples that end before the step's first frame only decide markerShown: the last steady
        // one that began after the marker was sent wins.
        if (sample.endUs < first) {
            if (sample.beginUs > markerUs && sample.mask >= 0)
                verdict.markerShown = sample.mask == kMarkerMask;
            continue;
        }
        // The scan relies on samples being in time order, since the first one past the window ends
        // it.
        if (sample.endUs > windowEnd)
            break;
        ++verdict.samples;
        // A reading counts as shown only if it is one of this step's masks, was already sent by
        // the sample's end and is not older than the last shown. The marker, seen before any frame
        // is shown, is not unsteady either.
        const bool sent = sample.mask >= 0 && sample.mask < count &&
                          frameUs[static_cast<size_t>(sample.mask)] <= sample.endUs;
        if (sent && sample.mask >= shown)
            shown = sample.mask;
        else if (!(sample.mask == kMarkerMask && shown < 0))
            ++verdict.unsteady;
        const int next = shown + 1;
        // Lag runs from the send of the frame after the one shown. For example, showing frame 4 at
        // 12000 µs when frame 5 went out at 9000 µs lags 3000 µs.
        if (next < count && frameUs[static_cast<size_t>(next)] < sample.endUs)
            verdict.maxLagUs =
                std::max(verdict.maxLagUs, sample.endUs - frameUs[static_cast<size_t>(next)]);
        sawEnd = sawEnd || sample.endUs > frameUs.back() + deadlineUs;
    }
    // The rate is taken over the span between first and last frame: 2001 frames spread over
    // 1000000 µs give 2000/s.
    if (count > 1 && frameUs.back() > first)
        verdict.sentRate = (count - 1) * 1e6 / static_cast<double>(frameUs.back() - first);
    verdict.shownInTime = verdict.markerShown && sawEnd && verdict.maxLagUs <= deadlineUs;
    return verdict;
}

std::vector<CaptionSample> ReadSamples(const std::string& path) {
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the caption samples " + path);
    std::vector<CaptionSample> samples;
    CaptionSample sample{};
    while (file >> sample.beginUs >> sample.endUs >> sample.mask)
        samples.push_back(sample);
    if (!file.eof())
        throw std::runtime_error("a caption sample that is not 'begin end mask' in " + path);
    return samples;
}

} // namespace bench
