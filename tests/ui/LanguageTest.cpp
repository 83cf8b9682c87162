// The program's language: Chinese captions as the program writes them, or English for
// everything, chosen by --lang, LANGUAGE or the user's locale.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "main/CommandLine.h"
#include "main/HelpWindow.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

// Each row pins one step of the precedence: a non-empty flag beats LANGUAGE, which beats the
// locale. For example, flag "en" with LANGUAGE and locale both "zh_CN" gives English. Only the zh
// locales give Chinese; "de_DE" and "C" fall back to English.
TEST(LanguageChoice, FlagThenLanguageVariableThenLocale) {
    // An empty flag or variable stands for one that was not given.
    struct Case {
        const char* flag;
        const char* variable;
        const char* locale;
        Language expected;
    };
    const Case cases[] = {
        {"", "", "zh_CN", Language::Chinese},
        {"", "", "zh_TW", Language::Chinese},
        {"", "", "en_US", Language::English},
        {"", "", "de_DE", Language::English},
        {"", "", "C", Language::English},
        {"", "en_GB:en", "zh_CN", Language::English},
        {"", "zh_CN:en", "en_US", Language::Chinese},
        {"en", "zh_CN", "zh_CN", Language::English},
        {"zh_CN", "en", "en_US", Language::Chinese},
    };
    for (const Case& c : cases) {
        // Joining the three inputs with "|" lets a failing row name itself.
        SCOPED_TRACE(std::string(c.flag) + "|" + c.variable + "|" + c.locale);
        EXPECT_EQ(languageFor(QString::fromLatin1(c.flag), QString::fromLatin1(c.variable),
                              QString::fromLatin1(c.locale)),
                  c.expected);
    }
}

// --lang is taken as a separate argument or in the "=" form, before or after the file name. "fr"
// or a missing value makes the whole command line an Error.
TEST(LanguageChoice, CommandLineTakesLang) {
    EXPECT_EQ(parseCommandLine({"--lang", "en", "a.jpg"}).language, QStringLiteral("en"));
    EXPECT_EQ(parseCommandLine({"--lang=zh_CN"}).language, QStringLiteral("zh_CN"));
    EXPECT_EQ(parseCommandLine({"a.jpg", "--lang", "en_US"}).fileName, QStringLiteral("a.jpg"));
    EXPECT_EQ(parseCommandLine({"--lang", "fr"}).action, CommandLine::Action::Error);
    EXPECT_EQ(parseCommandLine({"--lang"}).action, CommandLine::Action::Error);
}

// Each case restarts the whole program in one language.
class LanguageTest : public UiTest {
  protected:
    // Chinese is restored after every test, so later tests see the default captions.
    void TearDown() override {
        UiTest::TearDown();
        useProgramLanguage(Language::Chinese);
    }
    // The order matters. The running windows are dropped first, the language is switched, and then
    // UiTest::SetUp builds new windows whose captions come from the new language.
    void startIn(Language language) {
        program.reset();
        ASSERT_TRUE(useProgramLanguage(language));
        UiTest::SetUp();
    }
};

// English runs last, so the check for Chinese characters after the loop inspects the English
// windows.
TEST_F(LanguageTest, EachLanguageCaptionsMenusPanelAndMessages) {
    struct Case {
        Language language;
        const char* file;
        const char* edit;
        const char* twistPage;
        const char* wave;
        const char* help;
        const char* question;
        const char* allPictures;
        const char* refused;
    };
    const Case cases[] = {
        {Language::Chinese, "文件", "编辑", "扭曲", "波浪效果", "index.html",
         "图像有尚未保存的更改。", "所有图像", "无法打开此类文件"},
        {Language::English, "File", "Edit", "Twist", "Wave", "index_en.html",
         "The picture has changes that are not saved.", "All pictures",
         "This file type cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        startIn(c.language);
        // The menu held in View1 is expected to carry the Edit caption.
        EXPECT_EQ(form().File1->title(), QString::fromUtf8(c.file));
        EXPECT_EQ(form().View1->title(), QString::fromUtf8(c.edit));
        EXPECT_EQ(tools().TabbedNotebook1->tabText(1), QString::fromUtf8(c.twistPage));
        EXPECT_EQ(tools().Button1->text(), QString::fromUtf8(c.wave));
        // The texts the program added are in the language too: the question before changes
        // are lost, the open dialog's types.
        click({300, 200});
        // The click made a change, so Restore must ask. Cancel keeps the picture, and the last
        // recorded call holds the question's text.
        platform.answerUnsaved(UnsavedAnswer::Cancel);
        form().Renew->trigger();
        const auto questions = platform.calls();
        ASSERT_FALSE(questions.empty());
        EXPECT_EQ(questions.back().text, QString::fromUtf8(c.question));
        platform.clearCalls();
        platform.answerUnsaved(UnsavedAnswer::Discard);
        // With unsaved changes discarded and the open dialog answered with nothing, only the
        // dialog's filter list is left to check.
        platform.answerOpenFile(std::nullopt);
        form().Open1Click();
        const auto dialogs = platform.callsOf(ScriptedPlatform::Kind::OpenFile);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_TRUE(dialogs[0].filters[0].startsWith(QString::fromUtf8(c.allPictures) + " ("))
            << dialogs[0].filters[0].toStdString();
        platform.clearCalls();
        // The reason a reader gives for a refusal, under the first line, which stays English.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), QByteArray("no picture"));
        QApplication::clipboard()->setMimeData(data);
        platform.answerUnsaved(UnsavedAnswer::Discard);
        form().Paste1->trigger();
        finishOpening();
        const auto refused = takeMessages();
        ASSERT_EQ(refused.size(), 1u);
        const QStringList lines = refused[0].text.split(QLatin1Char('\n'));
        // Only the first and third lines are checked; the third starts with the reason in the
        // chosen language.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("Error, no picture"));
        EXPECT_TRUE(lines[2].startsWith(QString::fromUtf8(c.refused))) << lines[2].toStdString();
        // The help pages of the language.
        form().Online1->trigger();
        ASSERT_NE(form().helpWindow(), nullptr);
        EXPECT_TRUE(form().helpWindow()->page().toLocalFile().endsWith(QString::fromLatin1(c.help)))
            << form().helpWindow()->page().toString().toStdString();
        // Clearing the calls keeps one language's records out of the next case.
        platform.clearCalls();
    }
    // Every caption of the English windows is English.
    for (QWidget* window : {static_cast<QWidget*>(&form()), static_cast<QWidget*>(&tools())}) {
        // The character range is the CJK Unified Ideographs block. Action texts and widget tool
        // tips are both scanned.
        for (QAction* action : window->findChildren<QAction*>())
            EXPECT_FALSE(action->text().contains(
                QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
                << action->text().toStdString();
        for (QWidget* widget : window->findChildren<QWidget*>())
            EXPECT_FALSE(widget->toolTip().contains(
                QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
                << widget->toolTip().toStdString();
    }
}

}  // namespace
}  // namespace pindle::test
