#include "tests/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "workarea/PictureImage.h"

namespace pindle::test {

// The offscreen platform's screen is 800 x 600 unless told otherwise; the windows are placed
// for a desktop screen, on which they fit at their given places and sizes. The file is this
// process's own: test processes run side by side in one folder, and one rewriting a shared
// file while another reads it gave "Platform config file parse error". Qt reads it while the
// application object is made; it is removed afterwards. Returns its name, or empty.
static QString useDesktopSizedScreen() {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return {};
    const QString config = QDir::temp().filePath(
        QStringLiteral("pindle-offscreen-screen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 1000,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    return config;
}

void UiTest::SetUpTestSuite() {
    if (!qApp) {
        const QString config = useDesktopSizedScreen();
        // Kept for the whole run: Qt wants one application object, made before any window.
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        if (!config.isEmpty()) QFile::remove(config);
        useProgramFont();
    }
}

void UiTest::SetUp() {
    program = std::make_unique<PindleApplication>(platform);
    program->start();
}

void UiTest::TearDown() {
    EXPECT_EQ(platform.unanswered(), 0) << "a question or dialog had no scripted answer";
    EXPECT_EQ(platform.unusedAnswers(), 0u) << "a scripted answer was never asked for";
    for (const ScriptedPlatform::Call& m : platform.messages())
        ADD_FAILURE() << "unexpected message: " << m.text.toStdString();
    program.reset();
}

void UiTest::press(Qt::MouseButton button, QPoint at) {
    QTest::mousePress(work().Image1, button, Qt::NoModifier, at);
}

void UiTest::release(Qt::MouseButton button, QPoint at) {
    QTest::mouseRelease(work().Image1, button, Qt::NoModifier, at);
}

void UiTest::click(QPoint at) {
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
}

void UiTest::doubleClick(QPoint at) {
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
    QTest::mouseDClick(work().Image1, Qt::LeftButton, Qt::NoModifier, at);
    release(Qt::LeftButton, at);
}

void UiTest::clickButton(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void UiTest::finishOpening() {
    // The reading runs beside the event loop; its end is delivered by the loop.
    if (form().isOpening()) {
        QSignalSpy finished(&form(), &TForm1::openingFinished);
        ASSERT_TRUE(finished.wait(120000) || !form().isOpening());
    }
    EXPECT_FALSE(form().isOpening());
}

std::vector<ScriptedPlatform::Call> UiTest::takeMessages() {
    std::vector<ScriptedPlatform::Call> messages = platform.messages();
    platform.clearCalls();
    return messages;
}

::testing::AssertionResult samePicture(const Picture& actual, const Picture& expected,
                                       const char* name) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const QString dir = QDir::current().filePath(QStringLiteral("ui-test-failures"));
    QDir().mkpath(dir);
    const QRect all(0, 0, 1 << 20, 1 << 20);
    pictureArea(actual, all).save(dir + QStringLiteral("/%1-actual.png").arg(name));
    pictureArea(expected, all).save(dir + QStringLiteral("/%1-expected.png").arg(name));
    return ::testing::AssertionFailure()
           << name << " differs (" << actual.width() << " x " << actual.height() << " against "
           << expected.width() << " x " << expected.height() << "); written to "
           << dir.toStdString();
}

QByteArray bmpClaiming(std::int32_t width, std::int32_t height) {
    QByteArray b(54, '\0');
    auto put32 = [&b](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    b.append(QByteArray(64, '\0'));  // some pixels, far fewer than claimed
    return b;
}

}  // namespace pindle::test
