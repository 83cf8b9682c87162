#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QPrinter;
class QWidget;

namespace pindle {

enum class MessageIcon { None, Information, Warning, Stop };

// The answers to the question before unsaved changes are lost.
enum class UnsavedAnswer { Save, Discard, Cancel };

// A file chosen in an open or save dialog: the name and the filter entry, counted from 1.
struct FileChoice {
    QString fileName;
    int filterIndex = 1;
};

// The services of the desktop that the windows use: message boxes, questions, the
// standard dialogs and the web browser. The windows reach them only through this
// interface, so that tests can answer them with ScriptedPlatform.
class Platform {
  public:
    virtual ~Platform() = default;

    // A message box with an OK button.
    virtual void showMessage(QWidget* owner, const QString& caption, const QString& text,
                             MessageIcon icon) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    // The question before unsaved changes are lost, with Save, Discard and Cancel.
    virtual UnsavedAnswer askSaveDiscardCancel(QWidget* owner, const QString& caption,
                                               const QString& text) = 0;

    // The colour dialog with its custom colours shown; nothing when cancelled.
    virtual std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial) = 0;
    // The font dialog (face, size, style, colour); nothing when cancelled.
    struct FontChoice {
        QFont font;
        QColor colour;
    };
    virtual std::optional<FontChoice> chooseFont(QWidget* owner, const FontChoice& initial) = 0;

    // File dialogs. `filters` are Qt filter strings ("*.jpg (*.jpg)"); `start` gives the
    // name and entry shown first. The save dialog does not ask about an existing file: the
    // caller decides on the final name and asks itself.
    virtual std::optional<FileChoice> chooseOpenFile(QWidget* owner, const QStringList& filters,
                                                     const FileChoice& start) = 0;
    virtual std::optional<FileChoice> chooseSaveFile(QWidget* owner, const QStringList& filters,
                                                     const FileChoice& start) = 0;

    // The print dialog on `printer`; true when the user confirmed.
    virtual bool choosePrinter(QWidget* owner, QPrinter& printer) = 0;

    // Opens a web address (or a local page) in the default browser without waiting. False
    // when no browser could be started; the caller may ignore it.
    virtual bool openUrl(const QUrl& url) = 0;
};

}  // namespace pindle
