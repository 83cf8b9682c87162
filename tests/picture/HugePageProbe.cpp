// Starts as a program does with the huge-page heap, then prints what it was started with (the
// environment this process was executed with: the C library's settings, and the marker of a
// second start holding the settings from before) and what programs it starts would inherit.
// "(none)" stands for an unset variable.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "picture/MemoryReuse.h"

namespace {

std::string startedWith(const std::string& name) {
    std::ifstream environ("/proc/self/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(environ)),
                          std::istreambuf_iterator<char>());
    const std::string key = name + "=";
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        const std::string entry = all.substr(at, end - at);
        if (entry.rfind(key, 0) == 0) return entry.substr(key.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "(none)";
}

}  // namespace

int main(int, char** argv) {
    pindle::useHugePageHeap(argv);
    const char* now = std::getenv("GLIBC_TUNABLES");
    const char* marker = std::getenv("PINDLE_TUNABLES_BEFORE");
    std::printf("started: %s\nrestarted from: %s\nchildren: %s\nmarker: %s\n",
                startedWith("GLIBC_TUNABLES").c_str(),
                startedWith("PINDLE_TUNABLES_BEFORE").c_str(), now != nullptr ? now : "(none)",
                marker != nullptr ? marker : "(none)");
    return 0;
}
