#pragma once

#include <memory>

#include "tools/ToolSettings.h"

namespace pindle {

class Platform;
class TForm1;
class TTools;
class TWork_area;

// The program's windows and the settings they share, made in the order main window, work
// area, tool panel. The program and the tests build the same set.
class PindleApplication {
  public:
    explicit PindleApplication(Platform& platform);
    ~PindleApplication();
    PindleApplication(const PindleApplication&) = delete;
    PindleApplication& operator=(const PindleApplication&) = delete;

    // Shows the tool panel, then the main window (which runs the show handlers of the work
    // area and then of the main window); the main window is then the active one.
    void start();

    ToolSettings settings;
    std::unique_ptr<TForm1> form1;
    TWork_area* workArea = nullptr;  // owned by form1
    TTools* tools = nullptr;         // owned by form1
};

// The window texts' font: 12 pixels, sans-serif (the CJK font is found by fallback).
void useProgramFont();

// Qt's own dialogs and buttons (file, font, colour and print dialogs, message-box buttons) in
// the program's language, Chinese; false when Qt's translations are not installed. Call it
// once the application object exists.
bool useProgramLanguage();

}  // namespace pindle
