#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/Platform.h"

namespace pindle {

// The answerer that tests put in place of the desktop: it records every message, question
// and dialog, and answers from queues the test fills beforehand. A question or dialog with
// no queued answer is counted in unanswered() and answered No / Cancel, so a test that
// forgot an answer fails instead of blocking.
class ScriptedPlatform final : public Platform {
  public:
    enum class Kind {
        Message,
        Question,
        UnsavedQuestion,
        Colour,
        Font,
        OpenFile,
        SaveFile,
        Printer,
        Url
    };
    struct Call {
        Kind kind;
        QString caption;
        // The message or question; for the print dialog, the printer it was given (its
        // output file, or its name when it prints to a device).
        QString text;
        MessageIcon icon = MessageIcon::None;
        QStringList filters;
        FileChoice start;
        QUrl url;
        QWidget* owner = nullptr;
    };

    void answerYesNo(bool yes) { yesNo_.push_back(yes); }
    void answerUnsaved(UnsavedAnswer answer) { unsaved_.push_back(answer); }
    void answerColour(std::optional<QColor> c) { colours_.push_back(c); }
    void answerFont(std::optional<FontChoice> f) { fonts_.push_back(std::move(f)); }
    void answerOpenFile(std::optional<FileChoice> f) { openFiles_.push_back(std::move(f)); }
    void answerSaveFile(std::optional<FileChoice> f) { saveFiles_.push_back(std::move(f)); }
    // A confirmed print dialog may first set the printer up, as the user would in the real
    // dialog (a PDF file as output, say).
    using PrinterSetup = std::function<void(QPrinter&)>;
    void answerPrinter(bool confirmed, PrinterSetup setup = {}) {
        printers_.push_back({confirmed, std::move(setup)});
    }
    // Whether openUrl finds a browser; no browser unless set.
    void setBrowserAvailable(bool available) { browser_ = available; }

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(Kind kind) const;
    std::vector<Call> messages() const { return callsOf(Kind::Message); }
    int unanswered() const { return unanswered_; }
    // Answers still queued that nothing asked for.
    std::size_t unusedAnswers() const;
    void clearCalls() { calls_.clear(); }

    void showMessage(QWidget* owner, const QString& caption, const QString& text,
                     MessageIcon icon) override;
    bool askYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    UnsavedAnswer askSaveDiscardCancel(QWidget* owner, const QString& caption,
                                       const QString& text) override;
    std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial) override;
    std::optional<FontChoice> chooseFont(QWidget* owner, const FontChoice& initial) override;
    std::optional<FileChoice> chooseOpenFile(QWidget* owner, const QStringList& filters,
                                             const FileChoice& start) override;
    std::optional<FileChoice> chooseSaveFile(QWidget* owner, const QStringList& filters,
                                             const FileChoice& start) override;
    bool choosePrinter(QWidget* owner, QPrinter& printer) override;
    bool openUrl(const QUrl& url) override;

  private:
    template <typename T, typename Fallback>
    T next(std::deque<T>& queue, Fallback fallback) {
        if (queue.empty()) {
            ++unanswered_;
            return fallback;
        }
        const T answer = queue.front();
        queue.pop_front();
        return answer;
    }

    std::vector<Call> calls_;
    std::deque<bool> yesNo_;
    std::deque<UnsavedAnswer> unsaved_;
    std::deque<std::optional<QColor>> colours_;
    std::deque<std::optional<FontChoice>> fonts_;
    std::deque<std::optional<FileChoice>> openFiles_;
    std::deque<std::optional<FileChoice>> saveFiles_;
    struct PrinterAnswer {
        bool confirmed = false;
        PrinterSetup setup;
    };
    std::deque<PrinterAnswer> printers_;
    bool browser_ = false;
    int unanswered_ = 0;
};

}  // namespace pindle
