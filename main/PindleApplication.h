#pragma once

#include <QString>
#include <memory>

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

// The window texts' font: 12 pixels, sans-serif (the CJK font is found by fallback).
void useProgramFont();

// The languages of the program's texts. Chinese is the program's own: its captions as they
// are written, with Qt's dialogs and buttons in Chinese. English translates every caption.
enum class Language { Chinese, English };

// The language asked for: `flag` (--lang) first, then the LANGUAGE variable (its first
// entry), then the user's locale name; Chinese for names that start with "zh", English for
// every other.
Language languageFor(const QString& flag, const QString& languageVariable,
                     const QString& localeName);
// The same, from this process's environment and locale.
Language chooseLanguage(const QString& flag);

// Puts the program's texts and Qt's own dialogs and buttons (file, font, colour and print
// dialogs, message-box buttons) in `language`; false when a translation is not found. Call it
// once the application object exists; it can be called again to change the language.
bool useProgramLanguage(Language language = Language::Chinese);
// The language last put in place.
Language programLanguage();

}  // namespace pindle
