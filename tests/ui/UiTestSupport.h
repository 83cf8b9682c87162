#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/PindleApplication.h"
#include "main/PindleMain.h"
#include "picture/Picture.h"
#include "platform/ScriptedPlatform.h"
#include "tools/Tools_s.h"
#include "workarea/Work_area_s.h"

namespace pindle::test {

// The whole program, started headless with the scripted platform answering its dialogs.
// Every test ends with no unanswered question, no unused answer and no message it did not
// take.
class UiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    TForm1& form() { return *program->form1; }
    TWork_area& work() { return *program->workArea; }
    TTools& tools() { return *program->tools; }
    ToolSettings& settings() { return program->settings; }
    const Picture& picture() { return work().picture(); }

    // Real mouse events on Image1, at picture coordinates.
    void press(Qt::MouseButton button, QPoint at);
    void release(Qt::MouseButton button, QPoint at);
    void click(QPoint at);  // press and release
    // The four events Qt sends for a double click: press, release, double-click, release.
    void doubleClick(QPoint at);
    // A tick of Timer1, as the timer would deliver it.
    void tick() { work().runTimer1Tick(); }
    // A click on a button of the tool panel or the tool bar.
    void clickButton(QWidget* button);

    // Waits until the reading begun by Open, Paste, a drop or the command line has ended.
    void finishOpening();

    // The messages shown so far; they count as seen.
    std::vector<ScriptedPlatform::Call> takeMessages();

    ScriptedPlatform platform;
    std::unique_ptr<PindleApplication> program;
};

// Writes both pictures under the build folder when they differ, so a failure can be seen.
::testing::AssertionResult samePicture(const Picture& actual, const Picture& expected,
                                       const char* name = "picture");

// A 24-bit BMP header that claims width x height and holds only a few pixels: a damaged or
// giant file for the open paths.
QByteArray bmpClaiming(std::int32_t width, std::int32_t height);

}  // namespace pindle::test
