/*
 * Reads this process's memory from Linux /proc: statm's resident pages become bytes, status gives
 * the VmHWM peak, and writing 5 to clear_refs resets that peak.
 */
#include "ResidentMemory.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "picture/MemoryReuse.h"

namespace pindle::test {

namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
std::int64_t statusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0) return std::stoll(line.substr(name.size() + 1)) * 1024;
    return -1;
}

}  // namespace

std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = -1;
    if (!(statm >> size >> resident)) return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

std::int64_t peakResidentBytes() {
    return statusField("VmHWM");
}

bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    // The reset only counts if the peak then sits within 1 MB of resident memory.
    return clear.good() && peakResidentBytes() <= residentBytes() + (1 << 20);
}

void trimFreedMemory() {
    returnFreedMemory();
}

}  // namespace pindle::test
