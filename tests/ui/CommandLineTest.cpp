// `pindle FILE`, `pindle --help` and `pindle --version`: the command line read, the file
// opened as the Open command opens it, and the answers given without a display.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/PictureFiles.h"
#include "main/CommandLine.h"
#include "platform/SpeedButton.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

using Action = CommandLine::Action;

// Each case runs through parseCommandLine and is checked three ways: the action, the file name,
// and whether an error text is present. The table settles precedence. For example, "--version
// --help" gives Help whichever comes first, and "a.bmp -- b.bmp" is still two names and so an
// Error.
TEST(CommandLineParse, OptionsAndFileName) {
    struct Case {
        QStringList arguments;
        Action action;
        QString fileName;
    };
    // A lone "-" is taken as a file name. "-x.bmp" before any "--" is refused as an unknown
    // option, and is accepted as a name only after "--".
    const Case cases[] = {
        {{}, Action::Start, {}},
        {{QStringLiteral("photo.jpg")}, Action::Start, QStringLiteral("photo.jpg")},
        {{QStringLiteral("照片 1.JPG")}, Action::Start, QStringLiteral("照片 1.JPG")},
        {{QStringLiteral("-")}, Action::Start, QStringLiteral("-")},
        {{QStringLiteral("--help")}, Action::Help, {}},
        {{QStringLiteral("-h")}, Action::Help, {}},
        {{QStringLiteral("--version")}, Action::Version, {}},
        {{QStringLiteral("-v")}, Action::Version, {}},
        // Help and version answer wherever they stand, beside options meant for Qt.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")},
         Action::Help,
         {}},
        {{QStringLiteral("a.bmp"), QStringLiteral("--version")}, Action::Version, {}},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, Action::Help, {}},
        // After "--" nothing is an option.
        {{QStringLiteral("--"), QStringLiteral("-x.bmp")}, Action::Start, QStringLiteral("-x.bmp")},
        {{QStringLiteral("--"), QStringLiteral("--help")}, Action::Start, QStringLiteral("--help")},
        {{QStringLiteral("--frobnicate")}, Action::Error, {}},
        {{QStringLiteral("-x.bmp")}, Action::Error, {}},
        {{QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}, Action::Error, {}},
        {{QStringLiteral("a.bmp"), QStringLiteral("--"), QStringLiteral("b.bmp")},
         Action::Error,
         {}},
    };
    for (const Case& c : cases) {
        // The arguments are joined with spaces so a failure names its case, for example "-platform
        // offscreen --help".
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.fileName, c.fileName);
        // An error text is required exactly when the action is Error. Every other action must
        // leave it empty.
        EXPECT_EQ(line.error.isEmpty(), c.action != Action::Error);
    }
}

// The program itself, run as a user runs it.
struct ProgramRun {
    // The exit code when the program ended by exiting, otherwise -1.
    int status;
    std::string out, err;
};

// Reads the whole file in binary, 4096 bytes at a time. A file that cannot be opened reads as an
// empty string, so a run that wrote nothing compares as empty output.
std::string readText(const std::string& name) {
    std::string text;
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Builds one shell line that starts the program under env with the given variables and quotes its
// path. Standard output and standard error go to files in dir, and standard input comes from
// /dev/null so the program cannot wait for input. Each run truncates the same two files with ">",
// so each result holds only that run's output.
ProgramRun runProgram(const QTemporaryDir& dir, const std::string& environment,
                      const std::string& arguments) {
    const std::string out = QDir(dir.path()).filePath(QStringLiteral("out")).toStdString();
    const std::string err = QDir(dir.path()).filePath(QStringLiteral("err")).toStdString();
    const std::string command = "env " + environment + " '" PINDLE_PROGRAM "' " + arguments +
                                " >'" + out + "' 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status. WIFEXITED and WEXITSTATUS turn a normal exit with code 2
    // into 2, and anything else becomes -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

TEST(CommandLineProgram, HelpAndVersionAnswerWithoutADisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // env -u removes all three variables, so the program has no display to reach. Help and version
    // must answer before a display would be needed.
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

    const ProgramRun version = runProgram(dir, noDisplay, "--version");
    EXPECT_EQ(version.status, 0) << version.err;
    // PINDLE_VERSION is a string literal, so it joins the surrounding literals at compile time.
    EXPECT_EQ(version.out, "pindle " PINDLE_VERSION "\n");

    const ProgramRun help = runProgram(dir, noDisplay, "--help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("Usage: pindle [OPTION]... [FILE]"), std::string::npos) << help.out;
    // In the build folder the pages are found beside the program.
    const QString index = QFileInfo(QStringLiteral(PINDLE_PROGRAM)).absolutePath() +
                          QStringLiteral("/help/index.html");
    EXPECT_TRUE(QFileInfo::exists(index));
    EXPECT_NE(help.out.find("Help pages: " + index.toStdString() + "\n"), std::string::npos)
        << help.out;
}

TEST(CommandLineProgram, WrongArgumentsAreRefusedOnStandardError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--frobnicate", "pindle: unknown option --frobnicate\n"},
        {"a.bmp b.bmp", "pindle: opens one picture at a time, not 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The offscreen platform lets Qt start if the program gets that far. Even so, a refusal
        // must exit with 2, print nothing on standard output, and follow the message with the
        // "Try" line.
        const ProgramRun run = runProgram(dir, "QT_QPA_PLATFORM=offscreen", c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message + "Try 'pindle --help'.\n"), std::string::npos) << run.err;
    }
}

// What an Open leaves behind, to compare an Open from the command line with one from the
// dialog.
struct OpenState {
    // slot1 is the history's slot 1, which after an Open is compared alongside the picture and the
    // restore point.
    Picture picture, restore, slot1;
    int index, undo, redo;
    bool undoEnabled, redoEnabled, unsaved;
    int page;
    QSize shown;
};

class CommandLineOpenTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Undo and redo count as enabled only when both the menu action and its speed button are
    // enabled.
    OpenState state() {
        const HistoryRing& h = form().history();
        return {picture(),
                form().restorepicture(),
                h.slot(1),
                h.historyindex(),
                h.undocount(),
                h.redocount(),
                form().Undo1->isEnabled() && form().SpeedButton5->isEnabled(),
                form().Redo1->isEnabled() && form().SpeedButton10->isEnabled(),
                form().hasUnsavedChanges(),
                tools().page(),
                work().Image1->size()};
    }

    // Compares field by field, so a failure names the one part of the state that differs.
    static void expectSame(const OpenState& a, const OpenState& b) {
        EXPECT_TRUE(samePicture(a.picture, b.picture));
        EXPECT_TRUE(samePicture(a.restore, b.restore, "restore"));
        EXPECT_TRUE(samePicture(a.slot1, b.slot1, "slot1"));
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(a.undo, b.undo);
        EXPECT_EQ(a.redo, b.redo);
        EXPECT_EQ(a.undoEnabled, b.undoEnabled);
        EXPECT_EQ(a.redoEnabled, b.redoEnabled);
        EXPECT_EQ(a.unsaved, b.unsaved);
        EXPECT_EQ(a.page, b.page);
        EXPECT_EQ(a.shown, b.shown);
    }

    // Edits with something to undo and redo, and the tool panel on another page: all that
    // an Open resets.
    void editAndLeaveFirstPage() {
        // Two clicks make two edits, and one undo leaves one step to redo. Moving to page 1 makes
        // Open's return to page 0 visible.
        click({10, 10});
        click({20, 12});
        form().Undo1->trigger();
        tools().TabbedNotebook1->setCurrentIndex(1);
        // Without a redo step the later comparisons could pass even if Open reset nothing.
        ASSERT_EQ(form().history().redocount(), 1);
    }

    // The open dialog is asked once and cancelled; where does it start?
    QString nextDialogStart() {
        // Old calls are cleared so that only this Open's dialog is counted. The cancelled answer
        // leaves the picture alone. None or several dialogs give an empty name, which never equals
        // a path.
        platform.clearCalls();
        platform.answerOpenFile(std::nullopt);
        form().Open1->trigger();
        finishOpening();
        const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::OpenFile);
        return dialogs.size() == 1 ? dialogs[0].start.fileName : QString();
    }

    QTemporaryDir dir;
};

// Channel values wrap with "& 255". For example, pixel (40, 28) gets red 280 & 255 = 24, green 308
// & 255 = 52 and blue 340 & 255 = 84.
Picture gradient(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, rgb((x * 7) & 255, (y * 11) & 255, ((x + y) * 5) & 255));
    return p;
}

// The picture, the restore point, the history, the tool page and the open dialog's next
// start are what Open gives with the same name, by either reader stage.
TEST_F(CommandLineOpenTest, FileOpensAsOpenOpensIt) {
    // The odd size 41 by 29 shows up in byDialog's width check.
    const Picture source = gradient(41, 29);
    struct Case {
        QString name;
        files::SaveFormat format;
    };
    const Case cases[] = {
        {QStringLiteral("plain.bmp"), files::SaveFormat::Bmp},
        {QStringLiteral("photo.jpg"), files::SaveFormat::Jpeg},
        {QStringLiteral("照片.Jpg"), files::SaveFormat::Jpeg},
        {QStringLiteral("long.jpeg"), files::SaveFormat::Jpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString name = path(c.name);
        // encodeName gives the name's bytes as the file system expects them, so the Chinese names
        // reach the writer intact.
        files::writePictureFile(QFile::encodeName(name).toStdString(), source, c.format);

        // The answers are queued before editing and triggering, since the dialog and the unsaved
        // question come during Open1.
        platform.answerUnsaved(UnsavedAnswer::Discard);
        platform.answerOpenFile(FileChoice{name, 1});
        editAndLeaveFirstPage();
        form().Open1->trigger();
        finishOpening();
        const OpenState byDialog = state();
        EXPECT_EQ(byDialog.picture.width(), 41);
        EXPECT_EQ(byDialog.index, 1);
        EXPECT_EQ(byDialog.page, 0);

        // The second round repeats the same edits, so both Opens start from equal state and their
        // results can be compared whole.
        editAndLeaveFirstPage();
        platform.clearCalls();
        platform.answerUnsaved(UnsavedAnswer::Discard);  // the edits are not thrown away unasked
        // The command-line route opens the same file through openFile instead of the dialog.
        form().openFile(name);
        finishOpening();
        expectSame(state(), byDialog);
        // Exactly one unsaved question must come, the same one the dialog route answered.
        EXPECT_EQ(platform.callsOf(ScriptedPlatform::Kind::UnsavedQuestion).size(), 1u);
        // After opening from the command line, the next Open dialog must start at that file, as it
        // does after a dialog Open.
        EXPECT_EQ(nextDialogStart(), name);
        // Clears the calls so that the next case counts only its own questions and dialogs.
        platform.clearCalls();
    }
}

// Right after start: a file that gives no picture shows the message Open shows for it, in
// the same box, and the sample picture stays with its history.
TEST_F(CommandLineOpenTest, FileGivingNoPictureShowsTheOpenMessage) {
    // Six inputs that give no picture: a text file, a bitmap cut to 30 bytes, one claiming 100000
    // by 100000, a short icon, a folder with a .jpg name, and missing.jpg, which is never created.
    write(QStringLiteral("notes.txt"), "not a picture");
    write(QStringLiteral("damaged.bmp"), bmpClaiming(10, 10).left(30));
    write(QStringLiteral("huge.bmp"), bmpClaiming(100000, 100000));
    QByteArray icon("\0\0\1\0\1\0", 6);  // one image, whose entry is cut off
    icon.append(QByteArray(5, '\x10'));
    write(QStringLiteral("broken.ico"), icon);
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));

    // Taken once. Every failed open must leave the state equal to this, so no case may disturb the
    // next.
    const OpenState atStart = state();
    const QString names[] = {
        QStringLiteral("missing.jpg"), QStringLiteral("notes.txt"),  QStringLiteral("damaged.bmp"),
        QStringLiteral("huge.bmp"),    QStringLiteral("broken.ico"), QStringLiteral("folder.jpg"),
    };
    for (const QString& shortName : names) {
        SCOPED_TRACE(shortName.toStdString());
        const QString name = path(shortName);
        // The command-line route goes first, then the dialog route with the same path, so each
        // gives its message from the same starting state.
        form().openFile(name);
        finishOpening();
        expectSame(state(), atStart);
        const auto fromCommandLine = takeMessages();

        platform.answerOpenFile(FileChoice{name, 1});
        form().Open1->trigger();
        finishOpening();
        // Read before clearCalls, which then leaves the next name with no message from this one.
        const auto fromDialog = platform.messages();
        platform.clearCalls();

        // Exactly one message each way. More would mean a second box for a single failure.
        ASSERT_EQ(fromCommandLine.size(), 1u);
        ASSERT_EQ(fromDialog.size(), 1u);
        EXPECT_EQ(fromCommandLine[0].text, fromDialog[0].text);
        // The text must name the full path, so the user sees which file failed.
        EXPECT_TRUE(fromCommandLine[0].text.contains(name));
        EXPECT_EQ(fromCommandLine[0].caption, fromDialog[0].caption);
        EXPECT_EQ(fromCommandLine[0].owner, fromDialog[0].owner);
        EXPECT_EQ(fromCommandLine[0].icon, fromDialog[0].icon);
    }
    // The sample picture's size, 605 by 469, is still there after all six failures.
    EXPECT_EQ(picture().width(), 605);
    EXPECT_EQ(picture().height(), 469);
}

}  // namespace
}  // namespace pindle::test
