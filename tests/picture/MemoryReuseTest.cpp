// The huge-page heap: the program is started again with the C library's setting, keeps a
// setting of the user's, and hands neither the setting nor its own marker to what it starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Probe {
    std::string started, restartedFrom, children, marker;
};

// Runs the probe with GLIBC_TUNABLES set to `tunables` (unset for nullptr).
Probe run(const char* tunables) {
    std::string command = "env -u GLIBC_TUNABLES -u PINDLE_TUNABLES_BEFORE ";
    if (tunables != nullptr) command += std::string("GLIBC_TUNABLES=") + tunables + " ";
    command += PINDLE_HUGE_PAGE_PROBE;
    Probe p;
    std::FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return p;
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        const std::size_t colon = s.find(": ");
        if (colon == std::string::npos) continue;
        const std::string key = s.substr(0, colon), value = s.substr(colon + 2);
        if (key == "started") p.started = value;
        if (key == "restarted from") p.restartedFrom = value;
        if (key == "children") p.children = value;
        if (key == "marker") p.marker = value;
    }
    pclose(out);
    return p;
}

bool hugePagesOffered() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(mode, modes);
    return modes.find("[always]") != std::string::npos ||
           modes.find("[madvise]") != std::string::npos;
}

TEST(HugePageHeap, StartedWithTheSettingWhichItsChildrenDoNotInherit) {
    if (!hugePagesOffered()) GTEST_SKIP() << "this system offers no huge pages";
    // The C library reads its settings in place, cutting the variable at the first ':', so
    // what the second start shows of it is the first setting.
    struct Case {
        const char* tunables;
        const char* started;        // GLIBC_TUNABLES as the process was started
        const char* restartedFrom;  // the marker it was started with: "-" for unset before
        const char* children;       // GLIBC_TUNABLES for the programs it starts
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1", "-", "(none)"},
        {"", "glibc.malloc.hugetlb=1", "", ""},
        {"glibc.malloc.tcache_count=5", "glibc.malloc.tcache_count=5",
         "glibc.malloc.tcache_count=5", "glibc.malloc.tcache_count=5"},
        // The user's own choice stands, and there is no second start.
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", "(none)", "glibc.malloc.hugetlb=0"},
    };
    for (const Case& c : cases) {
        const Probe p = run(c.tunables);
        const std::string what = c.tunables != nullptr ? c.tunables : "(unset)";
        EXPECT_EQ(p.started, c.started) << what;
        EXPECT_EQ(p.restartedFrom, c.restartedFrom) << what;
        EXPECT_EQ(p.children, c.children) << what;
        EXPECT_EQ(p.marker, "(none)") << what;
    }
}

}  // namespace
