/*
 * Implements the scripted Platform. Each method first appends a Call record to calls_, then takes
 * the next queued answer for its kind through next. When that queue is empty, next counts the miss
 * in unanswered_ and returns the fallback. The Call's text field carries what a test checks: the
 * message, the colour's name, the font's string form, the printer's target or the URL.
 */
#include "platform/ScriptedPlatform.h"

#include <QPrinter>

namespace pindle {

// Filters calls_ by kind and keeps their recorded order. It returns a copy, so later calls do not
// change the result.
std::vector<ScriptedPlatform::Call> ScriptedPlatform::callsOf(Kind kind) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

std::size_t ScriptedPlatform::unusedAnswers() const {
    // Sums every answer queue. openUrl is not included because browser_ is a setting, not a queue.
    return yesNo_.size() + unsaved_.size() + colours_.size() + fonts_.size() + openFiles_.size() +
           saveFiles_.size() + printers_.size();
}

void ScriptedPlatform::showMessage(QWidget* owner, const QString& caption, const QString& text,
                                   MessageIcon icon) {
    calls_.push_back({Kind::Message, caption, text, icon, {}, {}, {}, owner});
}

bool ScriptedPlatform::askYesNo(QWidget* owner, const QString& caption, const QString& text) {
    calls_.push_back({Kind::Question, caption, text, MessageIcon::None, {}, {}, {}, owner});
    return next(yesNo_, false);
}

UnsavedAnswer ScriptedPlatform::askSaveDiscardCancel(QWidget* owner, const QString& caption,
                                                     const QString& text) {
    calls_.push_back({Kind::UnsavedQuestion, caption, text, MessageIcon::None, {}, {}, {}, owner});
    return next(unsaved_, UnsavedAnswer::Cancel);
}

std::optional<QColor> ScriptedPlatform::chooseColour(QWidget* owner, const QColor& initial) {
    calls_.push_back({Kind::Colour, {}, initial.name(), MessageIcon::None, {}, {}, {}, owner});
    return next(colours_, std::optional<QColor>{});
}

std::optional<Platform::FontChoice> ScriptedPlatform::chooseFont(QWidget* owner,
                                                                 const FontChoice& initial) {
    calls_.push_back(
        {Kind::Font, {}, initial.font.toString(), MessageIcon::None, {}, {}, {}, owner});
    return next(fonts_, std::optional<FontChoice>{});
}

std::optional<FileChoice> ScriptedPlatform::chooseOpenFile(QWidget* owner,
                                                           const QStringList& filters,
                                                           const FileChoice& start) {
    calls_.push_back({Kind::OpenFile, {}, {}, MessageIcon::None, filters, start, {}, owner});
    return next(openFiles_, std::optional<FileChoice>{});
}

std::optional<FileChoice> ScriptedPlatform::chooseSaveFile(QWidget* owner,
                                                           const QStringList& filters,
                                                           const FileChoice& start) {
    calls_.push_back({Kind::SaveFile, {}, {}, MessageIcon::None, filters, start, {}, owner});
    return next(saveFiles_, std::optional<FileChoice>{});
}

bool ScriptedPlatform::choosePrinter(QWidget* owner, QPrinter& printer) {
    // The printer is identified by its output file when one is set, otherwise by its printer name,
    // so a test can tell a PDF target from a device.
    const QString printerName =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    calls_.push_back({Kind::Printer, {}, printerName, MessageIcon::None, {}, {}, {}, owner});
    // An empty queue gives an unconfirmed answer. The setup runs only for a confirmed answer that
    // has one, and it changes the caller's printer before true is returned.
    const PrinterAnswer answer = next(printers_, PrinterAnswer{});
    if (answer.confirmed && answer.setup) answer.setup(printer);
    return answer.confirmed;
}

bool ScriptedPlatform::openUrl(const QUrl& url) {
    // No owner is recorded because openUrl has none. The answer is browser_, which is false until
    // setBrowserAvailable is called and never uses up a queued answer.
    calls_.push_back({Kind::Url, {}, url.toString(), MessageIcon::None, {}, {}, url, nullptr});
    return browser_;
}

}  // namespace pindle
