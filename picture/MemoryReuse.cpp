#include "picture/MemoryReuse.h"

#include <unistd.h>

#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#include <cstring>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pindle {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Freed memory at the top of the heap is kept up to this much: three 24-megapixel
    // pictures, what entering the sketch page makes.
    constexpr int kKeptBytes = 256 << 20;
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
    // Blocks up to the C library's largest threshold (a 24-megapixel picture's greys, say)
    // come from the heap, where they are reused, rather than from fresh pages every time.
    constexpr int kLargestHeapBlock = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
#endif
}

void useHugePageHeap(char** argv) {
#if defined(__GLIBC__) && defined(__linux__)
    static const std::string kSetting = "glibc.malloc.hugetlb=1";
    // Set by the start before this one: the C library has read it; out of the environment
    // with it, as it was before.
    if (const char* restarted = std::getenv("PINDLE_TUNABLES_BEFORE")) {
        if (std::strcmp(restarted, "-") == 0)
            unsetenv("GLIBC_TUNABLES");
        else
            setenv("GLIBC_TUNABLES", restarted, 1);
        unsetenv("PINDLE_TUNABLES_BEFORE");
        return;
    }
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    // Someone chose the C library's settings: they stand.
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr) return;
    // Only where the system gives huge pages to a program that asks for them.
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(mode, modes);
    if (modes.find("[always]") == std::string::npos && modes.find("[madvise]") == std::string::npos)
        return;
    const std::string before = tunables != nullptr ? tunables : "-";
    const std::string setting = tunables != nullptr && *tunables != '\0'
                                    ? std::string(tunables) + ":" + kSetting
                                    : kSetting;
    if (setenv("PINDLE_TUNABLES_BEFORE", before.c_str(), 1) != 0 ||
        setenv("GLIBC_TUNABLES", setting.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: on as before.
    unsetenv("PINDLE_TUNABLES_BEFORE");
    if (tunables == nullptr)
        unsetenv("GLIBC_TUNABLES");
    else
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
#else
    (void)argv;
#endif
}

}  // namespace pindle
