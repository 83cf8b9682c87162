// The formats' table against the lists of formats outside it: the desktop entry's MIME types,
// the manual pages, the AppStream description and the programs' --help.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "files/PictureFiles.h"
#include "files/PictureFormats.h"

namespace pindle {
namespace {

using namespace filetest;
using files::FormatRecord;

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Manual-page source as running text: lines joined, roff's escaped hyphens plain.
std::string plainText(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    for (std::size_t at = 0; (at = text.find("\\-", at)) != std::string::npos;) text.erase(at, 1);
    return text;
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether `word` stands in `text` as a word of its own (optionally plural).
bool hasWord(const std::string& text, std::string word, bool anyCase, bool plural = false) {
    std::string haystack = text;
    if (anyCase) {
        for (std::string* s : {&haystack, &word})
            std::transform(s->begin(), s->end(), s->begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    for (std::size_t at = 0; (at = haystack.find(word, at)) != std::string::npos; ++at) {
        std::size_t end = at + word.size();
        if (plural && end < haystack.size() && haystack[end] == 's') ++end;
        if ((at == 0 || !isWordCharacter(haystack[at - 1])) &&
            (end == haystack.size() || !isWordCharacter(haystack[end])))
            return true;
    }
    return false;
}

// A format is named by its name ("ICO"), its title ("icons") or one of its endings (".wmf",
// "HEIC").
bool names(const std::string& text, const FormatRecord& f) {
    if (hasWord(text, f.name, false) || hasWord(text, f.title, true, true)) return true;
    return std::any_of(f.endings.begin(), f.endings.end(),
                       [&](std::string_view e) { return hasWord(text, std::string(e), true); });
}

enum class Listed { ProgramReads, AllRead, ProgramWrites, AllWritten, InDecoderHelper };

bool belongs(const FormatRecord& f, Listed list) {
    switch (list) {
        case Listed::ProgramReads:
            return files::programReads(f);
        case Listed::AllRead:
            return true;
        case Listed::ProgramWrites:
            return f.writeIn == files::WriterPlace::Program;
        case Listed::AllWritten:
            return f.writeIn != files::WriterPlace::None;
        case Listed::InDecoderHelper:
            return f.readIn == files::ReaderPlace::DecoderHelper;
    }
    return false;
}

// The desktop entry offers the program for exactly the MIME types of the formats it opens.
TEST(FormatTable, DesktopEntryListsTheMimeTypesOfTheFormatsTheProgramOpens) {
    const std::string entry = readText(fs::path(PINDLE_INSTALL_SOURCES) / "pindle.desktop.in");
    const std::size_t key = entry.find("\nMimeType=");
    ASSERT_NE(key, std::string::npos);
    std::string line = entry.substr(key + 10, entry.find('\n', key + 1) - key - 10);
    std::vector<std::string> listed;
    for (std::size_t at = 0, semicolon; (semicolon = line.find(';', at)) != std::string::npos;
         at = semicolon + 1)
        listed.push_back(line.substr(at, semicolon - at));
    EXPECT_EQ(line.back(), ';') << line;
    std::vector<std::string> expected = files::programMimeTypes();
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

// Every text that lists formats names each format of its list, and no other. A span is the
// text from `from` up to the next `to`.
TEST(FormatTable, ManualPagesAppStreamAndHelpNameTheFormatsOfTheTable) {
    const fs::path install(PINDLE_INSTALL_SOURCES);
    // A program's --help, without a display.
    auto helpOf = [](const std::string& program) {
        TempDir dir;
        EXPECT_EQ(runCommand("env -u DISPLAY -u QT_QPA_PLATFORM " + program + " --help >" +
                             (dir / "help.txt")),
                  0)
            << program;
        return readText(dir / "help.txt");
    };
    const std::map<std::string, std::string> texts = {
        {"pindle.1", plainText(readText(install / "pindle.1.in"))},
        {"pindle-batch.1", plainText(readText(install / "pindle-batch.1.in"))},
        {"metainfo", readText(install / "pindle.metainfo.xml.in")},
        {"pindle-batch --help", plainText(helpOf(PINDLE_BATCH))},
        {"pindle --help", plainText(helpOf(PINDLE_PROGRAM))},
    };
    struct Span {
        const char* text;
        const char* from;
        const char* to;
        Listed list;
    } spans[] = {
        {"pindle.1", "exactly as the Open command opens it:", "the reader chosen",
         Listed::ProgramReads},
        {"pindle.1", "saved as", "and printed", Listed::ProgramWrites},
        {"pindle-batch.1", "is read by its content:", "Photos are turned", Listed::AllRead},
        {"pindle-batch.1", "drawn on white.", "are decoded in a helper process",
         Listed::InDecoderHelper},
        {"pindle-batch.1", "is chosen by the end of its name", "keep the EXIF", Listed::AllWritten},
        {"metainfo", "<li>Opens", "; saves", Listed::ProgramReads},
        {"metainfo", "; saves", "</li>", Listed::ProgramWrites},
        {"pindle-batch --help", "IN, chosen by", "Photos are turned", Listed::AllRead},
        {"pindle-batch --help", "OUT, by", "keep", Listed::AllWritten},
        {"pindle --help", "FILE is opened", "without FILE", Listed::ProgramReads},
    };
    for (const Span& span : spans) {
        const std::string& text = texts.at(span.text);
        const std::size_t from = text.find(span.from);
        ASSERT_NE(from, std::string::npos) << span.text << ": " << span.from;
        const std::size_t to = text.find(span.to, from);
        ASSERT_NE(to, std::string::npos) << span.text << ": " << span.to;
        const std::string part = text.substr(from, to - from);
        for (const FormatRecord& f : files::pictureFormats()) {
            EXPECT_EQ(names(part, f), belongs(f, span.list))
                << span.text << " (" << span.from << "...): " << f.name << "\n"
                << part;
            // pindle-batch's texts give the endings where the name decides.
            const bool byName =
                (span.list == Listed::AllRead && !f.sniff) || span.list == Listed::AllWritten;
            if (!belongs(f, span.list) || !byName) continue;
            for (const std::string_view e : f.endings) {
                EXPECT_TRUE(hasWord(part, std::string(".").append(e), false))
                    << span.text << ": ." << e << "\n"
                    << part;
            }
        }
    }
}

// Each ending, in any case, belongs to one format: a name can never select two.
TEST(FormatTable, EveryEndingBelongsToOneFormat) {
    std::map<std::string, std::string> owner;
    for (const FormatRecord& f : files::pictureFormats())
        for (const std::string_view e : f.endings) {
            const auto [it, fresh] = owner.emplace(std::string(e), f.name);
            EXPECT_TRUE(fresh) << e << ": " << it->second << " and " << f.name;
            EXPECT_TRUE(files::hasEnding(std::string("x.").append(e), f)) << e;
            std::string upper(e);
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            EXPECT_TRUE(files::hasEnding(std::string("/a.b/x.").append(upper), f)) << upper;
            EXPECT_FALSE(files::hasEnding(std::string("/a.").append(e).append("/x"), f)) << e;
        }
}

// The save dialog's entries are numbered as SaveFormat, and an entry number out of range
// saves as the first.
TEST(FormatTable, SaveEntriesFollowTheirNumbers) {
    const std::vector<const FormatRecord*> writers = files::saveFormats();
    ASSERT_EQ(writers.size(), files::saveFilters().size());
    for (std::size_t i = 0; i < writers.size(); ++i) {
        EXPECT_EQ(static_cast<int>(writers[i]->saveFormat), static_cast<int>(i + 1));
        EXPECT_EQ(files::saveFormatOfEntry(static_cast<int>(i + 1)), writers[i]->saveFormat);
    }
    for (const int outside : {0, -1, static_cast<int>(writers.size()) + 1})
        EXPECT_EQ(files::saveFormatOfEntry(outside), files::SaveFormat::Jpeg) << outside;
}

}  // namespace
}  // namespace pindle
