// The program on a real desktop (X11 under Xvfb with openbox): what only a window manager
// shows. Dialogs are real; a timer looks at the desktop while one is open, then closes it.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "main/PindleMain.h"
#include "platform/QtPlatform.h"
#include "platform/SpeedButton.h"
#include "tests/desktop/DesktopEnvironment.h"
#include "tools/Tools_s.h"
#include "workarea/Work_area_s.h"

namespace pindle::test {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment("1"));

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program = std::make_unique<PindleApplication>(platform);
        program->start();
        ASSERT_TRUE(waitUntil([&] { return managed(main()) && managed(panel()); }))
            << "the window manager did not take the windows";
    }
    void TearDown() override {
        // Nothing is left to ask about when the windows go.
        program->form1->markSaved();
        program.reset();
    }

    XDesktop& desktop() { return DesktopEnvironment::desktop(); }
    unsigned long main() { return program->form1->winId(); }
    unsigned long panel() { return program->tools->winId(); }
    bool managed(unsigned long window) {
        const auto list = desktop().stacking();
        return std::find(list.begin(), list.end(), window) != list.end() &&
               desktop().frameExtents(window).size() == 4;
    }
    // Where a window lies in the stacking order (higher is nearer the user), -1 if absent.
    int level(unsigned long window) {
        const auto list = desktop().stacking();
        const auto at = std::find(list.begin(), list.end(), window);
        return at == list.end() ? -1 : int(at - list.begin());
    }
    // The panel is stacked above its main window, by the window manager's own rule for a
    // window's tool windows: no window of the program asks to stay above all others.
    bool panelOnTop() {
        return level(panel()) > level(main()) &&
               !desktop().atoms(panel(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE");
    }

    // What the desktop showed while a dialog was open.
    struct DialogView {
        bool seen = false;
        int dialogLevel = -1;
        int panelLevel = -1;
        int mainLevel = -1;
        QString title;
    };
    // Runs `open`, which opens a modal dialog; once the window manager has stacked the
    // dialog, records the view and rejects the dialog.
    DialogView whileOpen(const std::function<void()>& open) {
        DialogView view;
        auto inspect = std::make_shared<std::function<void(int)>>();
        *inspect = [&, inspect](int triesLeft) {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && managed(dialog->winId()) && desktop().viewable(dialog->winId()) &&
                level(dialog->winId()) > level(main())) {
                view.seen = true;
                view.dialogLevel = level(dialog->winId());
                view.panelLevel = level(panel());
                view.mainLevel = level(main());
                view.title = desktop().title(dialog->winId());
                dialog->reject();
                return;
            }
            if (triesLeft > 0)
                QTimer::singleShot(20, [inspect, triesLeft] { (*inspect)(triesLeft - 1); });
            else if (dialog)
                dialog->reject();  // never stacked: close it all the same
        };
        QTimer::singleShot(0, [inspect] { (*inspect)(750); });
        open();
        return view;
    }

    QtPlatform platform;
    std::unique_ptr<PindleApplication> program;
};

// Counts the Escape key presses that reach the application while it is installed; installed
// after a dialog opened, it sees them before the dialog's own filters.
class EscapeCounter : public QObject {
  public:
    EscapeCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~EscapeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++presses;
        return false;
    }
    int presses = 0;
};

// Steps run one after another from a timer, so that they go on while a modal dialog runs its
// own event loop: each waits until its condition holds, then acts.
class StepRunner : public QObject {
  public:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void start(std::vector<Step> steps) {
        steps_ = std::move(steps);
        waited_.start();
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    bool done() const { return next_ >= steps_.size() || !failure.isEmpty(); }
    QString waitingFor() const { return next_ < steps_.size() ? steps_[next_].what : QString(); }
    QString failure;
    // What the desktop looked like, told with a failure.
    std::function<QString()> describe;

  private:
    void poll() {
        if (polling_ || done()) return;  // an action may run a dialog's loop
        polling_ = true;
        while (!done() && steps_[next_].ready()) {
            const std::size_t step = next_++;
            waited_.restart();
            if (steps_[step].act) steps_[step].act();
        }
        polling_ = false;
        // A step that never comes fails the run. The test waits below the loop of a dialog
        // that is open meanwhile, which is closed so that the test sees the failure.
        if (!done() && waited_.elapsed() > kLongestWaitMs) {
            failure = QStringLiteral("waited in vain for ") + steps_[next_].what;
            if (describe) failure += QStringLiteral(" (") + describe() + QLatin1Char(')');
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        }
        if (done()) timer_.stop();
    }
    static constexpr qint64 kLongestWaitMs = 30000;
    QElapsedTimer waited_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool polling_ = false;
    QTimer timer_;
};

// A desktop command on the test's X server, started without waiting for it.
std::unique_ptr<QProcess> startCommand(const QStringList& command) {
    auto process = std::make_unique<QProcess>();
    process->start(command.first(), command.mid(1));
    return process;
}

QStringList clickAt(const QPoint& global) {
    return {QStringLiteral("xdotool"),   QStringLiteral("mousemove"), QString::number(global.x()),
            QString::number(global.y()), QStringLiteral("click"),     QStringLiteral("1")};
}

TEST_F(DesktopTest, PanelCannotBeMinimisedOrMaximisedAndStaysAboveTheMainWindow) {
    // openbox may write the actions after the frame: once they are there.
    QStringList allowed;
    ASSERT_TRUE(waitUntil([&] {
        allowed = desktop().atoms(panel(), "_NET_WM_ALLOWED_ACTIONS");
        return !allowed.isEmpty();
    }));
    EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_MOVE"));
    for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(allowed.contains(QString::fromLatin1(action))) << action;
    EXPECT_TRUE(waitUntil([&] { return panelOnTop(); }));
    // Clicked, the main window comes forward and takes the focus; the panel stays above it.
    const std::unique_ptr<QProcess> click =
        startCommand(clickAt(program->workArea->Image1->mapToGlobal(QPoint(5, 5))));
    EXPECT_TRUE(waitUntil([&] { return click->state() == QProcess::NotRunning; }));
    EXPECT_TRUE(waitUntil([&] { return desktop().activeWindow() == main(); }));
    EXPECT_TRUE(panelOnTop());
    // The main window keeps its own buttons.
    EXPECT_TRUE(
        desktop().atoms(main(), "_NET_WM_ALLOWED_ACTIONS").contains("_NET_WM_ACTION_MINIMIZE"));
}

TEST_F(DesktopTest, OuterSizesAndPlacesIncludeTheFrame) {
    const QRect mainWanted(5, 10, 885, 611);
    const QRect panelWanted(629, 90, 241, 506);
    const bool placed = waitUntil([&] {
        return desktop().outerGeometry(main()) == mainWanted &&
               desktop().outerGeometry(panel()) == panelWanted;
    });
    EXPECT_TRUE(placed);
    EXPECT_EQ(desktop().outerGeometry(main()), mainWanted);
    EXPECT_EQ(desktop().outerGeometry(panel()), panelWanted);
    // Really a frame around a smaller inside.
    const std::vector<long> frame = desktop().frameExtents(main());
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_GT(frame[2], 0);
    EXPECT_EQ(program->form1->size(),
              QSize(885 - int(frame[0] + frame[1]), 611 - int(frame[2] + frame[3])));
}

TEST_F(DesktopTest, QuestionOpenAndFontDialogsOpenAboveThePanel) {
    TForm1& form = *program->form1;
    TWork_area& work = *program->workArea;
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"question",
         [&] {
             work.setPicture(Picture(20, 10));  // an unsaved change
             EXPECT_FALSE(form.confirmDiscard());
         }},
        {"open dialog", [&] { form.Open1Click(); }},
        {"font dialog",
         [&] {
             ShiftState right;
             right.right = true;
             work.Memo1MouseDown(Qt::RightButton, right, 3, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitUntil([&] { return panelOnTop(); }));
        const DialogView view = whileOpen(c.open);
        ASSERT_TRUE(view.seen);
        EXPECT_GT(view.dialogLevel, view.panelLevel);
        EXPECT_GT(view.panelLevel, view.mainLevel) << "the panel stays in sight over its window";
        EXPECT_FALSE(view.title.isEmpty());
        EXPECT_NE(view.title, QStringLiteral("pindle"));
        // Closed: the panel is on top again.
        EXPECT_TRUE(waitUntil([&] { return panelOnTop(); }));
    }
}

// A question dismissed by an Escape sent to its window (xdotool key --window, an XSendEvent)
// can leave the key held in the X server: the press arrives through the test extension, the
// release goes to the question's window, which is gone. The server then repeats Escape for
// good. Every later question and file dialog must still stay open until answered.
TEST_F(DesktopTest, DialogsStillWorkAfterAQuestionIsDismissedBySentEscape) {
    TForm1& form = *program->form1;
    TWork_area& work = *program->workArea;
    auto modal = [] { return QApplication::activeModalWidget(); };
    auto shown = [&](QWidget* dialog) {
        return dialog && managed(dialog->winId()) && desktop().viewable(dialog->winId());
    };
    auto center = [](QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); };
    // A click on the main window waits until no window lies over the point on the screen: a
    // dialog Qt has closed can still be there, framed, until the window manager has had its
    // turn, and would take the click.
    auto reachable = [&](QWidget* widget) { return desktop().uppermostAt(main(), center(widget)); };
    int stuck = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        StepRunner runner;
        std::unique_ptr<QProcess> command;
        QPointer<QWidget> dialog;
        std::unique_ptr<EscapeCounter> escapes;
        auto run = [&](const QStringList& words) { command = startCommand(words); };
        auto finished = [&] { return !command || command->state() == QProcess::NotRunning; };
        // A dialog of the given kind is up; it must then stay up while the held key (if any)
        // repeats three times into it.
        int clicks = 0;
        auto dialogUp = [&](auto isKind) {
            return [&, isKind] {
                QWidget* now = modal();
                if (!dialog) {
                    if (!isKind(now) || !shown(now)) return false;
                    dialog = now;
                    clicks = 0;
                    escapes = std::make_unique<EscapeCounter>();
                }
                if (!desktop().keyDown("Escape")) return true;
                // The held key repeats into the focused window. A dialog that opened while it
                // repeated into its owner can come up without the focus (the window manager
                // finds the owner's key times newer); the user would then click its title bar,
                // and again if the first click came while the window manager still placed it.
                if (clicks < 5 && finished() &&
                    dialog->windowHandle() != QGuiApplication::focusWindow()) {
                    ++clicks;
                    run(clickAt(
                        dialog->mapToGlobal(QPoint(dialog->width() / 2, -8))));  // title bar
                }
                // Not answered while a click is on its way: it would land on what lies below
                // the dialog's title bar once the dialog is gone, the main window's menu bar
                // say, whose menu would then take the next click.
                return finished() && escapes->presses >= 3;
            };
        };
        auto stillUp = [&](const char* what, const std::function<void(QWidget*)>& answer) {
            return [&, what, answer] {
                escapes.reset();
                if (!dialog || modal() != dialog) {
                    runner.failure =
                        QString::fromLatin1(what) + QStringLiteral(" closed by itself");
                    return;
                }
                QWidget* up = dialog;
                dialog = nullptr;
                answer(up);
            };
        };
        auto isQuestion = [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; };
        auto isFileDialog = [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; };
        auto reject = [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
        std::vector<StepRunner::Step> steps = {
            {"the main window", [&] { return !modal() && finished() && reachable(work.Image1); },
             [&] { run(clickAt(center(work.Image1))); }},
            {"an unsaved change", [&] { return finished() && form.hasUnsavedChanges(); },
             [&] { desktop().requestClose(main()); }},
            {"the close question, focused",
             [&] {
                 QWidget* w = modal();
                 return isQuestion(w) && shown(w) &&
                        w->windowHandle() == QGuiApplication::focusWindow();
             },
             [&] {
                 run({"xdotool", "key", "--window", QString::number(modal()->winId()), "Escape"});
             }},
            {"the question gone",
             [&] { return finished() && !modal() && reachable(form.SpeedButton3); },
             [&] {
                 if (desktop().keyDown("Escape")) ++stuck;
                 run(clickAt(center(form.SpeedButton3)));
             }},
            {"Open's question", dialogUp(isQuestion),
             stillUp("Open's question",
                     [](QWidget* w) {
                         static_cast<QMessageBox*>(w)->button(QMessageBox::Discard)->click();
                     })},
            {"the open dialog", dialogUp(isFileDialog), stillUp("the open dialog", reject)},
            {"the main window again",
             [&] { return !modal() && finished() && reachable(form.SpeedButton4); },
             [&] { run(clickAt(center(form.SpeedButton4))); }},
            {"the save dialog", dialogUp(isFileDialog), stillUp("the save dialog", reject)},
            {"the end", [&] { return !modal() && finished(); },
             [&] {
                 run({"xdotool", "keyup", "Escape"});
             }},
            {"the key up", [&] { return finished(); }, nullptr},
        };
        runner.describe = [&] {
            QWidget* up = modal();
            const auto place = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height());
            };
            const QPoint pointer = QCursor::pos();
            return QStringLiteral(
                       "modal %1, focused %2, active %3, Escape held %4, presses %5; "
                       "main window at %6 (on the desktop %7, state %8), Save at %9, "
                       "pointer at %10,%11, popup %12")
                .arg(up ? QString::fromLatin1(up->metaObject()->className())
                        : QStringLiteral("none"))
                .arg(up && up->windowHandle() == QGuiApplication::focusWindow())
                .arg(up && desktop().activeWindow() == up->winId())
                .arg(desktop().keyDown("Escape"))
                .arg(escapes ? escapes->presses : -1)
                .arg(place(form.geometry()), place(desktop().outerGeometry(main())))
                .arg(int(form.windowState()))
                .arg(place(
                    QRect(form.SpeedButton4->mapToGlobal(QPoint(0, 0)), form.SpeedButton4->size())))
                .arg(pointer.x())
                .arg(pointer.y())
                .arg(QApplication::activePopupWidget()
                         ? QString::fromLatin1(
                               QApplication::activePopupWidget()->metaObject()->className())
                         : QStringLiteral("none"));
        };
        runner.start(std::move(steps));
        const bool completed = waitUntil([&] { return runner.done(); }, 60000);
        EXPECT_TRUE(runner.failure.isEmpty()) << runner.failure.toStdString();
        ASSERT_TRUE(completed) << "waiting for " << runner.waitingFor().toStdString();
        if (!runner.failure.isEmpty()) {
            if (QWidget* w = modal()) reject(w);
            return;
        }
    }
    RecordProperty("rounds_with_escape_left_held", stuck);
}

// The program's keys work wherever the focus is: Ctrl+Z typed while a slider of the tool panel
// has the focus undoes the last edit.
TEST_F(DesktopTest, KeysWorkWithTheFocusInTheToolPanel) {
    TForm1& form = *program->form1;
    QSlider* slider = nullptr;
    for (QSlider* s : program->tools->findChildren<QSlider*>())
        if (s->isVisible()) slider = s;
    ASSERT_NE(slider, nullptr);
    auto center = [](QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); };
    auto run = [](const QStringList& words) {
        const std::unique_ptr<QProcess> command = startCommand(words);
        return waitUntil([&] { return command->state() == QProcess::NotRunning; });
    };
    // An edit on the picture, then the focus into the panel.
    ASSERT_TRUE(run(clickAt(center(program->workArea->Image1))));
    ASSERT_TRUE(waitUntil([&] { return form.hasUnsavedChanges(); }));
    ASSERT_TRUE(run(clickAt(center(slider))));
    ASSERT_TRUE(waitUntil([&] {
        return QGuiApplication::focusWindow() == program->tools->windowHandle() &&
               slider->hasFocus();
    })) << "the slider has no focus";
    ASSERT_TRUE(run({"xdotool", "key", "ctrl+z"}));
    EXPECT_TRUE(waitUntil([&] { return program->session.redoEnabled(); }))
        << "Ctrl+Z in the panel undid nothing";
    EXPECT_FALSE(form.hasUnsavedChanges());
    ASSERT_TRUE(run({"xdotool", "key", "ctrl+y"}));
    EXPECT_TRUE(waitUntil([&] { return form.hasUnsavedChanges(); }))
        << "Ctrl+Y in the panel redid nothing";
}

// A key's release read only after its next press: Ctrl+O held until the open dialog is up,
// then, while the program is busy, let go and "o" pressed again (as "/home" typed right after
// Ctrl+O is, at delays of 12 to 25 ms, while the dialog is still being built). When the program
// reads the release, the X server holds "o" down again: the release ends the hold all the same,
// and that press and the rest of the name arrive ("/hme" before).
TEST_F(DesktopTest, ANameTypedRightAfterCtrlOArrivesWhole) {
    TForm1& form = *program->form1;
    // The held Ctrl+O opens one dialog; the key repeat comes back whatever happens.
    desktop().setKeyRepeat(false);
    const std::unique_ptr<XDesktop, void (*)(XDesktop*)> repeatAgain(
        &desktop(), [](XDesktop* d) { d->setKeyRepeat(true); });
    for (const char* delay : {"12", "25"}) {
        SCOPED_TRACE(delay);
        form.activateWindow();
        ASSERT_TRUE(waitUntil([&] {
            return !QApplication::activeModalWidget() &&
                   QGuiApplication::focusWindow() == form.windowHandle();
        }));
        std::unique_ptr<QProcess> command = startCommand({"xdotool", "keydown", "ctrl+o"});
        QString typed;
        int step = 0, ticks = 0;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || command->state() != QProcess::NotRunning) return;
            ++ticks;
            if (step == 0) {
                if (dialog->windowHandle() != QGuiApplication::focusWindow()) return;
                // Busy: the release and the next press wait in the queue.
                QProcess busy;
                busy.start(QStringLiteral("xdotool"),
                           {"keyup", "ctrl+o", "sleep", "0.05", "keydown", "o"});
                busy.waitForFinished(10000);
                step = 1;
                ticks = 0;
            } else if (step == 1 && ticks > 10) {
                command =
                    startCommand({"xdotool", "keyup", "o", "type", "--delay", delay, "/home"});
                step = 2;
                ticks = 0;
            } else if (step == 2) {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                typed = name ? name->text() : QStringLiteral("(no name field)");
                // The last keys may still be on their way.
                if (typed == QStringLiteral("o/home") || ticks > 50) {
                    poll.stop();
                    dialog->reject();
                }
            }
        });
        poll.start();
        EXPECT_TRUE(waitUntil([&] { return !poll.isActive(); }, 30000));
        poll.stop();
        EXPECT_EQ(typed.toStdString(), "o/home");
        if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
        ASSERT_TRUE(waitUntil([&] {
            return !QApplication::activeModalWidget() && command->state() == QProcess::NotRunning;
        }));
    }
}

TEST_F(DesktopTest, FontDialogHasItsOwnTitle) {
    ShiftState right;
    right.right = true;
    const DialogView view =
        whileOpen([&] { program->workArea->Memo1MouseDown(Qt::RightButton, right, 3, 3); });
    ASSERT_TRUE(view.seen);
    EXPECT_EQ(view.title, QCoreApplication::translate("QFontDialog", "Select Font"));
}

TEST_F(DesktopTest, PanelLeavesAndReturnsWithTheMainWindow) {
    TForm1& form = *program->form1;
    ASSERT_TRUE(waitUntil([&] { return desktop().viewable(panel()); }));
    const unsigned long panelWindow = panel();
    form.showMinimized();
    EXPECT_TRUE(waitUntil([&] { return desktop().wmState(main()) == 3; }))
        << "the main window is minimised";
    EXPECT_TRUE(waitUntil([&] { return !desktop().viewable(panel()); }))
        << "the panel goes with it";
    form.showNormal();
    form.activateWindow();
    EXPECT_TRUE(waitUntil([&] {
        return desktop().viewable(main()) && desktop().viewable(panel()) && panelOnTop();
    })) << "both come back, the panel on top; main viewable "
        << desktop().viewable(main()) << " state " << desktop().wmState(main()) << " level "
        << level(main()) << ", panel viewable " << desktop().viewable(panel()) << " state "
        << desktop().wmState(panel()) << " level " << level(panel()) << " states "
        << desktop().atoms(panel(), "_NET_WM_STATE").join(' ').toStdString();
    EXPECT_EQ(desktop().wmState(panel()), 1);
    EXPECT_EQ(panel(), panelWindow) << "the same panel window came back, not a new one";
}

// The user drags the main window by its title bar: the tool panel goes along, by as much, and
// never lies over the main window's title bar.
TEST_F(DesktopTest, PanelFollowsTheMainWindowDraggedByItsTitleBar) {
    const QRect mainWanted(5, 10, 885, 611);
    const QRect panelWanted(629, 90, 241, 506);
    ASSERT_TRUE(waitUntil([&] {
        return desktop().outerGeometry(main()) == mainWanted &&
               desktop().outerGeometry(panel()) == panelWanted;
    }));
    const std::vector<long> frame = desktop().frameExtents(main());
    ASSERT_EQ(frame.size(), 4u);
    const QPoint grab = mainWanted.topLeft() + QPoint(200, int(frame[2]) / 2);
    const QPoint step(230, 140);
    auto drag = startCommand({QStringLiteral("xdotool"),
                              QStringLiteral("mousemove"),
                              QString::number(grab.x()),
                              QString::number(grab.y()),
                              QStringLiteral("mousedown"),
                              QStringLiteral("1"),
                              QStringLiteral("sleep"),
                              QStringLiteral("0.2"),
                              QStringLiteral("mousemove"),
                              QString::number(grab.x() + step.x() / 2),
                              QString::number(grab.y() + step.y() / 2),
                              QStringLiteral("sleep"),
                              QStringLiteral("0.2"),
                              QStringLiteral("mousemove"),
                              QString::number(grab.x() + step.x()),
                              QString::number(grab.y() + step.y()),
                              QStringLiteral("sleep"),
                              QStringLiteral("0.2"),
                              QStringLiteral("mouseup"),
                              QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return drag->state() == QProcess::NotRunning; }));
    EXPECT_TRUE(waitUntil([&] {
        return desktop().outerGeometry(main()).topLeft() == mainWanted.topLeft() + step &&
               desktop().outerGeometry(panel()).topLeft() == panelWanted.topLeft() + step;
    })) << "main at "
        << desktop().outerGeometry(main()).x() << ", " << desktop().outerGeometry(main()).y()
        << ", panel at " << desktop().outerGeometry(panel()).x() << ", "
        << desktop().outerGeometry(panel()).y();
    const QRect moved = desktop().outerGeometry(main());
    const QRect titleBar(moved.left(), moved.top(), moved.width(), int(frame[2]));
    EXPECT_FALSE(desktop().outerGeometry(panel()).intersects(titleBar));
}

// Maximised, the main window's work area fills its client area and the fit view refits; back
// to normal, it follows again.
TEST_F(DesktopTest, WorkAreaFillsTheMaximisedMainWindow) {
    TForm1& form = *program->form1;
    TWork_area& work = *program->workArea;
    ASSERT_TRUE(waitUntil([&] { return desktop().frameExtents(main()).size() == 4; }));
    work.setPicture(Picture(6000, 4000));
    work.fitView();
    const double before = work.viewScale();
    form.showMaximized();
    QWidget* client = form.ClientArea->viewport();
    EXPECT_TRUE(waitUntil([&] {
        return form.isMaximized() && client->width() > 1200 && work.geometry() == client->rect();
    })) << "work area "
        << work.width() << " x " << work.height() << " in " << client->width() << " x "
        << client->height();
    EXPECT_GT(work.viewScale(), before * 1.5);
    form.showNormal();
    EXPECT_TRUE(waitUntil([&] {
        return !form.isMaximized() && client->width() < 1000 && work.geometry() == client->rect();
    }));
}

}  // namespace
}  // namespace pindle::test
