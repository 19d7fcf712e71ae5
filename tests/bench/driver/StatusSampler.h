#pragma once

#include "Targets.h"

#include <string>

namespace bench {

struct SamplerFiles {
    std::wstring ready;   // made once Velkor16 is connected: the flood may start
    std::wstring stop;    // made by the flood when it has ended: sampling ends
    std::wstring samples; // written at the end, one sample a line: begin_us end_us mask
};

// Watches Velkor16's relay captions during a status flood: every few milliseconds it reads the
// sixteen relay captions and notes which status they show (the relay mask, bit k for relay k+1)
// between two moments of the real-time clock the simulator logs with. A read may catch the
// program between two statuses; the judge of the samples knows (see flood/Judge.h).
// Prints Velkor16's peak memory after the flood as a table row.
void RunStatusSampler(const std::wstring& velkor16, SimControl& sim, const std::string& simLog,
                      const SamplerFiles& files);

} // namespace bench
