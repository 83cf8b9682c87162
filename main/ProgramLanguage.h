#pragma once

#include <QString>

namespace pindle {

// The program's pictures and translations, built into the program; registered once before
// the first window is made.
void registerProgramResources();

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
