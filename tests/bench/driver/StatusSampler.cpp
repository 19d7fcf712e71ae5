/*
 * Records what Velkor16's sixteen relay captions show during a status flood. RunStatusSampler
 * starts and connects the program, then finds its relay buttons. It creates the ready file to let
 * the flood begin and reads all captions every few milliseconds until the stop file appears.
 * Finally it writes every sample at once through a renamed temporary file and prints the peak
 * working set.
 */
#include "StatusSampler.h"

#include "Clock.h"
#include "Stats.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

constexpr DWORD kSamplePeriodMs = 5;
// Ten minutes. It also sizes the reservation: 600 000 ms / 5 ms gives 120 000 samples.
constexpr int64_t kMaxSamplingUs = 600LL * 1000 * 1000;
// Control id of relay 1's button. Relay k has id kRelay1 + k - 1, so relay 16 is 1022.
constexpr int kRelay1 = 1007;

struct Sample {
    int64_t beginUs;
    int64_t endUs;
    int mask; // -1: a caption that is neither its On nor its Off caption
};

// The mask the relay captions show; -1 when a caption is neither its On nor its Off caption.
int ShownMask(const std::array<HWND, 16>& buttons) {
    // For example, relays 1 and 3 On with the rest Off give mask 1 | 4 = 5.
    int mask = 0;
    for (int relay = 1; relay <= 16; ++relay) {
        const std::wstring caption = StoredText(buttons[relay - 1]);
        const std::wstring name = L"Relay-" + std::to_wstring(relay);
        if (caption == name + L" On")
            mask |= 1 << (relay - 1);
        else if (caption != name + L" Off")
            return -1;
    }
    return mask;
}

// One read of the sixteen captions, between two stamps of the real-time clock.
Sample TakeSample(const std::array<HWND, 16>& buttons) {
    // beginUs is stamped before the first caption is read and endUs after the last, so every read
    // falls between the two stamps.
    Sample sample{WallMicros(), 0, ShownMask(buttons)};
    sample.endUs = WallMicros();
    return sample;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFile(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot make " + Narrow(path));
    CloseHandle(file);
}

// Written under another name and renamed, so the reader never sees half a file.
void WriteSamples(const std::vector<Sample>& samples, const std::wstring& path) {
    const std::wstring partial = path + L".partial";
    // fopen's FILE is owned by unique_ptr, so a throw during writing still closes it.
    std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(partial.c_str(), L"w"), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot write " + Narrow(partial));
    for (const Sample& sample : samples)
        std::fprintf(file.get(), "%lld %lld %d\n", static_cast<long long>(sample.beginUs),
                     static_cast<long long>(sample.endUs), sample.mask);
    // release() hands the FILE to an explicit fclose whose result is checked, so a failed final
    // flush is caught. The unique_ptr then closes nothing.
    const bool written = std::fclose(file.release()) == 0;
    // MOVEFILE_REPLACE_EXISTING overwrites a samples file left by an earlier run.
    if (!written || !MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw std::runtime_error("cannot write " + Narrow(path));
}

} // namespace

void RunStatusSampler(const std::wstring& velkor16, SimControl& sim, const std::string& simLog,
                      const SamplerFiles& files) {
    Target target = StartVelkor16(velkor16, sim, simLog);
    std::array<HWND, 16> buttons{};
    for (int relay = 1; relay <= 16; ++relay) {
        buttons[relay - 1] = GetDlgItem(target.window, kRelay1 + relay - 1);
        if (buttons[relay - 1] == nullptr)
            throw std::runtime_error("Velkor16 has no button for relay " + std::to_string(relay));
    }

    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(kMaxSamplingUs / 1000 / kSamplePeriodMs));
    // Made only after the program is connected and its buttons are found, so sampling is ready
    // before the flood starts.
    MakeFile(files.ready);
    const int64_t start = Ticks();
    // Each pass checks that the program is still running and that the ten-minute limit has not
    // passed, both measured on the performance counter.
    while (!FileExists(files.stop)) {
        if (!target.process.Running())
            throw std::runtime_error("Velkor16 ended during the status flood");
        if (TicksToMicros(Ticks() - start) > static_cast<double>(kMaxSamplingUs))
            throw std::runtime_error("the status flood did not end");
        samples.push_back(TakeSample(buttons));
        // Each period is at least about 5 ms plus the time taken by the read.
        Sleep(kSamplePeriodMs);
    }
    WriteSamples(samples, files.samples);

    // If the memory cannot be read, no row is printed; the samples are already on disk by then.
    if (const auto peak = ReadPeakMemory(target.process)) {
        constexpr double kMiB = 1024.0 * 1024.0;
        std::printf("%s\n", TableRow("Velkor16 peak working set, after the flood (MiB)",
                                     Fixed(peak->workingSet / kMiB, 2), "", "", "", "")
                                .c_str());
        std::fflush(stdout);
    }
}

} // namespace bench
