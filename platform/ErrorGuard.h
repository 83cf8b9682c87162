#pragma once

#include <QString>
#include <functional>

#include "platform/Platform.h"

namespace pindle {

// The program's title: the main window's caption and the caption of its error messages.
QString programTitle();

// An error text as the user sees it: a full stop is added when the last character comes
// after "." in character order ("Division by zero" -> "Division by zero.", "(3)" stays).
QString withFullStop(const QString& text);

// Runs one handler. An exception that escapes it (an arithmetic fault, a picture too large,
// std::bad_alloc, anything else) does not go further: `onFailure` runs first (to stop what
// must not go on while the message is open), then the error's text is shown in a message box
// with the program's title and a stop icon. Returns whether the handler ran to its end.
bool runGuarded(Platform& platform, QWidget* owner, const std::function<void()>& handler,
                const std::function<void()>& onFailure = {});

}  // namespace pindle
