/*
 * Declares the production Platform, which answers every call with a real Qt modal dialog or the
 * desktop's URL handler. Tests use ScriptedPlatform in its place.
 */
#pragma once

#include "platform/Platform.h"

namespace pindle {

// The desktop's own message boxes and dialogs.
class QtPlatform final : public Platform {
  public:
    void showMessage(QWidget* owner, const QString& caption, const QString& text,
                     MessageIcon icon) override;
    bool askYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    UnsavedAnswer askSaveDiscardCancel(QWidget* owner, const QString& caption,
                                       const QString& text) override;
    std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial) override;
    // Returns the font and colour from one combined dialog, because Qt's own font dialog has no
    // colour.
    std::optional<FontChoice> chooseFont(QWidget* owner, const FontChoice& initial) override;
    std::optional<FileChoice> chooseOpenFile(QWidget* owner, const QStringList& filters,
                                             const FileChoice& start) override;
    std::optional<FileChoice> chooseSaveFile(QWidget* owner, const QStringList& filters,
                                             const FileChoice& start) override;
    bool choosePrinter(QWidget* owner, QPrinter& printer) override;
    bool openUrl(const QUrl& url) override;
};

}  // namespace pindle
