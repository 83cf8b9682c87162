/*
 * Turns the outcome of an operation into one line of text stored under a key in a table file, and
 * can write the actual picture as a PPM for inspection. pixelHash feeds the width, the height and
 * then each row's RGB bytes through FNV-1a. outcomeText formats either the size and hash or the
 * error, then the two step counts. readTable and writeTable read and write "KEY = OUTCOME" lines.
 */
#include "tests/reference/ReferenceOutputs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pindle::reference {

namespace {

// These are the standard 64-bit FNV offset basis and prime.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

void hashBytes(std::uint64_t& hash, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // XOR comes before the multiply, which is what makes this FNV-1a rather than FNV-1.
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
}

void hashNumber(std::uint64_t& hash, std::uint32_t n) {
    // The low byte goes first, so the hash does not depend on the host's byte order.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                   static_cast<std::uint8_t>(n >> 16),
                                   static_cast<std::uint8_t>(n >> 24)};
    hashBytes(hash, bytes, 4);
}

}  // namespace

std::uint64_t pixelHash(const Picture& picture) {
    std::uint64_t hash = kFnvOffset;
    hashNumber(hash, static_cast<std::uint32_t>(picture.width()));
    hashNumber(hash, static_cast<std::uint32_t>(picture.height()));
    // One buffer, 3 bytes per pixel, is reused for every row.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()) * 3);
    for (int y = 0; y < picture.height(); ++y) {
        picture.readRow(y, 0, picture.width(), row.data());
        hashBytes(hash, row.data(), row.size());
    }
    return hash;
}

std::string outcomeText(const Outcome& outcome) {
    // A long error text is cut off by snprintf, so two errors that differ only past the cut give
    // the same line.
    char text[160];
    if (outcome.error.empty())
        std::snprintf(text, sizeof text, "%dx%d fnv %016llx", outcome.picture.width(),
                      outcome.picture.height(),
                      static_cast<unsigned long long>(pixelHash(outcome.picture)));
    else
        std::snprintf(text, sizeof text, "error \"%s\"", outcome.error.c_str());
    return std::string(text) + " steps " + std::to_string(outcome.steps) + " wrapping " +
           std::to_string(outcome.wrappingSteps);
}

std::map<std::string, std::string> readTable(const std::string& fileName) {
    std::map<std::string, std::string> table;
    std::ifstream in(fileName);
    std::string line;
    while (std::getline(in, line)) {
        // A line without " = " is ignored, and a later duplicate key overwrites an earlier one.
        if (line.empty() || line[0] == '#') continue;
        const std::size_t equals = line.find(" = ");
        // The split is at the first " = ", so a key that contains " = " is read back wrongly.
        if (equals != std::string::npos) table[line.substr(0, equals)] = line.substr(equals + 3);
    }
    return table;
}

void writeTable(const std::string& fileName, const std::map<std::string, std::string>& table) {
    std::ofstream out(fileName);
    out << "# Outputs of the engine's operations on the reference test's pictures (see\n"
           "# ReferenceOutputTest.cpp). Made once from the engine; a change here is a change of\n"
           "# what the program does, and needs a reason.\n";
    // std::map iterates in key order, so the file is always written sorted by key.
    for (const auto& [key, outcome] : table) out << key << " = " << outcome << "\n";
}

std::string writeActualPicture(const std::string& folder, const std::string& key,
                               const Picture& picture) {
    std::filesystem::create_directories(folder);
    std::string name = key;
    // Two keys that differ only in these characters write to the same file.
    for (char& c : name)
        if (c == ' ' || c == ',' || c == '/') c = '_';
    const std::string fileName = (std::filesystem::path(folder) / (name + ".ppm")).string();
    std::ofstream out(fileName, std::ios::binary);
    // A maxval of 255 means one byte per channel, which matches what readRow fills.
    out << "P6\n" << picture.width() << " " << picture.height() << "\n255\n";
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()) * 3);
    for (int y = 0; y < picture.height(); ++y) {
        picture.readRow(y, 0, picture.width(), row.data());
        out.write(reinterpret_cast<const char*>(row.data()),
                  static_cast<std::streamsize>(row.size()));
    }
    return fileName;
}

}  // namespace pindle::reference
