// The program's language: Chinese captions as the program writes them, or English for
// everything, chosen by --lang, LANGUAGE or the user's locale.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "main/CommandLine.h"
#include "tests/ui/UiTestSupport.h"

namespace pindle::test {
namespace {

TEST(LanguageChoice, FlagThenLanguageVariableThenLocale) {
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
        SCOPED_TRACE(std::string(c.flag) + "|" + c.variable + "|" + c.locale);
        EXPECT_EQ(languageFor(QString::fromLatin1(c.flag), QString::fromLatin1(c.variable),
                              QString::fromLatin1(c.locale)),
                  c.expected);
    }
}

TEST(LanguageChoice, CommandLineTakesLang) {
    EXPECT_EQ(parseCommandLine({"--lang", "en", "a.jpg"}).language, QStringLiteral("en"));
    EXPECT_EQ(parseCommandLine({"--lang=zh_CN"}).language, QStringLiteral("zh_CN"));
    EXPECT_EQ(parseCommandLine({"a.jpg", "--lang", "en_US"}).fileName, QStringLiteral("a.jpg"));
    EXPECT_EQ(parseCommandLine({"--lang", "fr"}).action, CommandLine::Action::Error);
    EXPECT_EQ(parseCommandLine({"--lang"}).action, CommandLine::Action::Error);
}

class LanguageTest : public UiTest {
  protected:
    void TearDown() override {
        UiTest::TearDown();
        useProgramLanguage(Language::Chinese);
    }
    void startIn(Language language) {
        program.reset();
        ASSERT_TRUE(useProgramLanguage(language));
        UiTest::SetUp();
    }
};

TEST_F(LanguageTest, EachLanguageCaptionsMenusPanelAndMessages) {
    struct Case {
        Language language;
        const char* file;
        const char* edit;
        const char* twistPage;
        const char* wave;
        const char* help;
    };
    const Case cases[] = {
        {Language::Chinese, "文件", "编辑", "扭曲", "波浪效果", "index.html"},
        {Language::English, "File", "Edit", "Twist", "Wave", "index_en.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        startIn(c.language);
        EXPECT_EQ(form().File1->title(), QString::fromUtf8(c.file));
        EXPECT_EQ(form().View1->title(), QString::fromUtf8(c.edit));
        EXPECT_EQ(tools().TabbedNotebook1->tabText(1), QString::fromUtf8(c.twistPage));
        EXPECT_EQ(tools().Button1->text(), QString::fromUtf8(c.wave));
        // The messages are the program's English texts in both.
        click({300, 200});
        platform.answerYesNo(false);
        form().Renew->trigger();
        const auto questions = platform.calls();
        ASSERT_FALSE(questions.empty());
        EXPECT_EQ(questions.back().text,
                  QStringLiteral("The picture has changes that are not saved. Discard them?"));
        platform.clearCalls();
        // The help pages of the language.
        form().Online1->trigger();
        ASSERT_FALSE(platform.calls().empty());
        EXPECT_TRUE(platform.calls().back().text.endsWith(QString::fromLatin1(c.help)))
            << platform.calls().back().text.toStdString();
        platform.clearCalls();
    }
    // Every caption of the English windows is English.
    for (QWidget* window : {static_cast<QWidget*>(&form()), static_cast<QWidget*>(&tools())}) {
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
