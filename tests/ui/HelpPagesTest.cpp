// Where the program finds its help pages: beside itself in the build folder, in the data
// folder when installed (found from its own place, so a moved installation works).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "main/HelpPages.h"

namespace pindle {
namespace {

TEST(HelpPages, BesideTheProgramOrInTheInstalledDataFolder) {
    struct Case {
        const char* name;
        bool beside, installed;
        const char* found;  // relative to the prefix
    };
    const Case cases[] = {
        {"build folder", true, false, "bin/help"},
        {"installed", false, true, "share/pindle/help"},
        {"both", true, true, "bin/help"},
        {"neither", false, false, "bin/help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QDir root(prefix.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
        if (c.beside) {
            ASSERT_TRUE(root.mkpath(QStringLiteral("bin/help")));
        }
        if (c.installed) {
            ASSERT_TRUE(root.mkpath(QStringLiteral("share/pindle/help")));
        }
        EXPECT_EQ(helpFolder(root.filePath(QStringLiteral("bin"))),
                  root.filePath(QString::fromLatin1(c.found)));
    }
}

}  // namespace
}  // namespace pindle
