#pragma once

#include <QString>
#include <memory>

#include "main/ProgramLanguage.h"
#include "session/Session.h"

namespace pindle {

class Platform;
class TForm1;
class TTools;
class TWork_area;

// The program's session and its windows, made in the order main window, work area, tool
// panel. The program and the tests build the same set.
class PindleApplication {
  public:
    explicit PindleApplication(Platform& platform);
    ~PindleApplication();
    PindleApplication(const PindleApplication&) = delete;
    PindleApplication& operator=(const PindleApplication&) = delete;

    // Shows the tool panel, then the main window (which runs the show handlers of the work
    // area and then of the main window); the main window is then the active one.
    void start();

    Session session;
    ToolSettings& settings = session.settings();
    std::unique_ptr<TForm1> form1;
    TWork_area* workArea = nullptr;  // owned by form1
    TTools* tools = nullptr;         // owned by form1
};

}  // namespace pindle
