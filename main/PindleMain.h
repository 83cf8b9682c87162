#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "files/Photo.h"
#include "picture/Picture.h"
#include "picture/Precision.h"
#include "platform/Platform.h"
#include "session/Session.h"

class QAction;
class QButtonGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QStatusBar;
class QThread;
class QToolBar;

namespace pindle {

namespace files {
struct OpenResult;
}

class HelpWindow;
class MirrorPanel;
class SpeedButton;
namespace mirror {
class Mirror;
}

// The main window: menus, tool bar and status bar around the multiple-document area that
// holds the work area. It runs the commands of the menus and the tool bar on the session,
// which holds the picture, its history and the restore point. A menu item and a tool-bar button of
// the same command run the same handler.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    TForm1(Platform& platform, Session& session);
    ~TForm1() override;
    // The work area (the one document window) and the tool panel, made after this window.
    // Both are views of the session; this window places and minimises them with itself.
    void attachWorkArea(QMdiSubWindow& workArea);
    void attachPanel(QWidget& panel);

    Platform& platform() { return platform_; }
    Session& session() { return session_; }

    // Menus: File1 ("文件"), View1 ("编辑"), Help1 ("帮助").
    QMenu* File1;
    QAction* Open1;
    QAction* Save1;
    QAction* SaveAs1;
    QMenu* RecentFiles1;  // the last eight files opened, newest first
    QAction* Exit1;
    QMenu* View1;
    QAction* Undo1;
    QAction* Redo1;
    QAction* Renew;
    QMenu* Help1;
    QAction* Online1;
    QAction* Help2;
    // Our additions to the menus: Print in File; Copy and Paste in Edit; the View menu, whose
    // commands change only how large the picture is shown.
    QMenu* ViewScale1;
    QAction* FitView1;
    QAction* ActualSize1;
    QAction* ViewIn1;
    QAction* ViewOut1;
    // The live mirror (PindleMain_mirror.cpp): View > Mirror lists the cameras, Video file…
    // and Close mirror.
    QMenu* Mirror1;
    QAction* MirrorSnapshot1;  // Space, while the mirror is open
    QAction* Print1;
    QAction* SaveRecipe1;
    QAction* ApplyRecipe1;
    QAction* Copy1;
    QAction* Paste1;
    // The tool bar and its nine buttons, one exclusive group.
    QToolBar* ToolBar1;
    QWidget* Panel3;
    SpeedButton* SpeedButton3;   // open
    SpeedButton* SpeedButton4;   // save
    SpeedButton* SpeedButton5;   // undo
    SpeedButton* SpeedButton10;  // redo
    SpeedButton* SpeedButton6;   // restore
    SpeedButton* SpeedButton8;   // zoom out
    SpeedButton* SpeedButton9;   // zoom in
    SpeedButton* SpeedButton16;  // print
    SpeedButton* SpeedButton7;   // online
    QStatusBar* StatusBar1;
    QLabel* ViewScaleLabel;  // the view scale, at the status bar's right
    QMdiArea* ClientArea;

    void FormCreate();
    void FormShow();
    void FormClose();

    // The history, kept by the session: Undo and Redo step through the ring; Restore brings
    // back the picture as last opened and restarts the history.
    void Undo1Click();
    void Redo1Click();
    void RenewClick();
    // Undo and Redo disabled, slot 1 := the picture, index 1, nothing to undo or redo.
    void resetHistory() { session_.resetHistory(); }
    const HistoryRing& history() const { return session_.history(); }
    const Picture& restorepicture() const { return session_.restorepicture(); }
    const RecipeRecorder& recipeRecorder() const { return session_.recipeRecorder(); }

    // Whether the picture differs from the one last opened or saved (or shown at start).
    bool hasUnsavedChanges() const { return session_.hasUnsavedChanges(); }
    // The picture now shown counts as saved.
    void markSaved() {
        session_.markSaved();
        showTitle();
    }
    // When the picture has unsaved changes, asks whether to save them first, discard them or
    // stay; true to go on (after Save only when the picture was saved).
    bool confirmDiscard();

    // Open reads the file beside the event loop: the picture and its history stay on screen
    // until the new picture is ready, with a busy pointer and the file's name in the status
    // bar; Escape drops the reading. The same for `pindle FILE`, drops, Paste and the recent
    // files.
    void Open1Click();
    // Open with the file named instead of one chosen in the dialog (`pindle FILE`). Runs
    // under the error guard, as a command does.
    void openFile(const QString& fileName);
    // Whether a picture is being read.
    bool isOpening() const { return opening_ != nullptr; }
    // Drops the reading under way; nothing changes.
    void cancelOpening();
    // The file the picture was last opened from or saved to; empty for the sample picture and
    // pictures pasted as data.
    const QString& documentName() const { return documentName_; }
    const QStringList& recentFiles() const { return recentFiles_; }
    // Save and Save As: the save dialog starts from the picture's own file (in its format when
    // it can be written, else as JPEG of the same base name).
    void Save1Click();
    void Exit1Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton16Click();
    void Online1Click();
    void Help2Click();
    // The help window, once a help page was asked for.
    HelpWindow* helpWindow() const { return helpWindow_; }
    // The clipboard: Copy puts the picture there (PNG and the toolkit's image); Paste takes a
    // picture, or the name or address of a picture file, from there as a new picture, the way
    // Open takes one (the question first, then restore point, history and first page).
    void Copy1Click();
    void Paste1Click();
    // Recipes (PindleMain_recipe.cpp): the operations since the last Open or Restore saved as
    // a file, in pixels or relative to the picture's size; a saved recipe applied as one step.
    void SaveRecipe1Click();
    void ApplyRecipe1Click();

    // The live mirror over the work area, on a video file (played in a loop) or, for an empty
    // name, on the default camera; the work area's picture stays underneath. Without a camera
    // or file: a message, and nothing changes.
    void startMirror(const QString& videoFile);
    void startMirrorCamera(int cameraIndex);
    void stopMirror();
    mirror::Mirror* liveMirror() { return mirror_.get(); }
    MirrorPanel* mirrorPanel() { return mirrorPanel_; }
    // Snapshot: the frame shown becomes the picture, as one history step.
    void MirrorSnapshotClick();
    // Record: the first press starts, the second asks for the file and writes the clip.
    void MirrorRecordClick();

    // Runs a handler under the error guard.
    void run(const std::function<void()>& handler);
    // The status bar's view scale: the work area's scale, and whether it fits the picture.
    void showViewScale(double scale, bool fits);

  signals:
    // The View menu's commands, for the work area's view scale.
    void fitViewAsked();
    void actualSizeViewAsked();
    void viewInAsked();
    void viewOutAsked();
    // A picture was opened or pasted: it is shown whole.
    void newPictureShown();
    // A reading begun by Open, Paste, a drop or the command line ended (read, refused or
    // dropped).
    void openingFinished();

  protected:
    // A picture file dropped on the main window (or the tool panel) opens as Open would.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void buildToolBar();
    void buildViewMenu();
    void buildMirrorMenu();
    void ensureMirror();
    // Opens the panel over the work area once the mirror has a source.
    void showMirrorPanel();
    void writeClip();
    // Connects a menu item and a tool-bar button to one handler.
    void bind(QAction* item, SpeedButton* button, void (TForm1::*handler)());
    // Open: shows the open dialog and starts reading the chosen file; false when the dialog
    // was cancelled.
    bool openpic();
    // After a picture was opened: it becomes the restore point and the only history state,
    // with the tool panel on its first page.
    void openedPicture();
    // A picture that came from elsewhere than a file (the clipboard) put on screen as opened.
    void openPicture(Picture picture);
    // Starts reading a new picture from the file, by the reader its content (or name)
    // selects; when it is read it replaces the picture as opened, and when the file cannot
    // give one the message says why and nothing changes.
    void loadpic(const QString& fileName);
    // The reading of a file (`fileName`) or of bytes from the clipboard, named `shownName`.
    void startOpening(const QString& fileName, std::vector<std::uint8_t> bytes,
                      const QString& shownName);
    void openingRead(QThread* reader);
    void endOpeningState();
    bool filterWhileOpening(QEvent* event);
    // The window title: the caption, the file's name, and a mark while changes are unsaved.
    void showTitle();
    void showToolStatus();
    void showHelpPage(const QString& name);
    // The work area fills the client area when the client area grew, when it filled it
    // before, or when it no longer fits; its own maximise and minimise stay as they are.
    void fitWorkAreaToClient(const QSize& oldSize, const QSize& size);
    void rememberRecentFile(const QString& fileName);
    // Writes the picture where the save dialog says; false when nothing was written.
    bool savePicture();
    FileChoice saveProposal() const;
    // One zoom step (the factors 0.8 or 1.25), applied by the session as an edit of its own;
    // throws, changing nothing, when the new size is refused.
    void zoompic(ext xfactor, ext yfactor);
    // Save and print: an empty picture is refused with "Please input a picture" (true).
    bool refuseEmptyPicture(const Picture& picture);
    // Undo and Redo as the session's history allows.
    void showHistoryState();

    Platform& platform_;
    Session& session_;
    const ToolSettings& settings_;
    QMdiSubWindow* workArea_ = nullptr;
    QWidget* panel_ = nullptr;
    QButtonGroup* toolBarGroup_ = nullptr;
    bool shown_ = false;

    // What the open and save dialogs show next: the name and the filter entry chosen last.
    FileChoice openChoice_;
    FileChoice recipeChoice_;
    FileChoice saveChoice_;
    // What the opened photo carried besides its pixels (EXIF, XMP, profile), for Save.
    files::PhotoMetadata photoMetadata_;
    // A reading under way: where it came from, and the reader's result once it has ended.
    struct Opening {
        QString fileName;  // empty for clipboard data
        QThread* reader = nullptr;
        std::shared_ptr<files::OpenResult> result;
        // Set when the reading is dropped: a helper process reading the file stops at once.
        std::shared_ptr<std::atomic<bool>> dropped;
    };
    std::unique_ptr<Opening> opening_;
    // Readers still running, dropped ones included; waited for when the window goes.
    QList<QThread*> readers_;
    HelpWindow* helpWindow_ = nullptr;
    QString documentName_;
    // Where the main window's frame was last, and the frame then, for the panel to follow its
    // moves.
    struct FramePlace {
        QPoint place;
        QMargins frame;
    };
    std::optional<FramePlace> lastFramePlace_;
    QStringList recentFiles_;
    // The printer chosen in the print dialog, kept for the next print; made on first use.
    std::shared_ptr<QPrinter> printer_;
    // The live mirror, made on first use, and its panel while it is open.
    std::unique_ptr<mirror::Mirror> mirror_;
    MirrorPanel* mirrorPanel_ = nullptr;
    FileChoice clipChoice_;
    FileChoice videoChoice_;
};

}  // namespace pindle
