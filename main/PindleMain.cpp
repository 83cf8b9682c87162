// The main window: its menus, tool bar, status bar and document area, start and end.
#include "main/PindleMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>

#include "main/MirrorPanel.h"
#include "mirror/Mirror.h"
#include "platform/DesktopWindows.h"
#include "platform/ErrorGuard.h"
#include "platform/SpeedButton.h"
#include "session/ToolSettings.h"

namespace pindle {

TForm1::TForm1(Platform& platform, Session& session)
    : platform_(platform), session_(session), settings_(session.settings()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(programTitle());
    // The tool bar cannot be hidden from a context menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(true);
    move(5, 10);
    resize(885, 611);

    buildMenus();
    buildViewMenu();
    buildMirrorMenu();
    buildToolBar();

    ClientArea = new QMdiArea(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientArea);
    ClientArea->viewport()->installEventFilter(this);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);
    ViewScaleLabel = new QLabel(StatusBar1);
    ViewScaleLabel->setObjectName(QStringLiteral("ViewScaleLabel"));
    StatusBar1->addPermanentWidget(ViewScaleLabel);

    connect(&session_, &Session::historyChanged, this, &TForm1::showHistoryState);
    connect(&session_, &Session::historyChanged, this, &TForm1::showTitle);
    connect(&session_, &Session::pictureChanged, this, &TForm1::showTitle);
    connect(&session_, &Session::toolChanged, this, &TForm1::showToolStatus);
    showHistoryState();
    FormCreate();
}

// A reader still running holds nothing of this window, but the program waits for it before it
// ends; a helper process reading for it is stopped first.
TForm1::~TForm1() {
    if (opening_) {
        opening_->dropped->store(true);
        opening_.reset();
        endOpeningState();
    }
    for (QThread* reader : std::as_const(readers_)) {
        reader->disconnect(this);
        reader->wait();
        delete reader;
    }
}

void TForm1::buildMenus() {
    File1 = menuBar()->addMenu(tr("文件"));
    Open1 = File1->addAction(tr("打开图像"));
    Save1 = File1->addAction(tr("保存图像"));
    SaveAs1 = File1->addAction(tr("另存为…"));
    Print1 = File1->addAction(tr("打印"));
    File1->addSeparator();
    SaveRecipe1 = File1->addAction(tr("保存配方…"));
    ApplyRecipe1 = File1->addAction(tr("应用配方…"));
    File1->addSeparator();
    RecentFiles1 = File1->addMenu(tr("最近打开的文件"));
    RecentFiles1->setObjectName(QStringLiteral("RecentFiles1"));
    RecentFiles1->setEnabled(false);
    File1->addSeparator();
    Exit1 = File1->addAction(tr("退出"));
    View1 = menuBar()->addMenu(tr("编辑"));
    Undo1 = View1->addAction(tr("撤消"));
    Redo1 = View1->addAction(tr("重做"));
    Renew = View1->addAction(tr("还原"));
    View1->addSeparator();
    Copy1 = View1->addAction(tr("复制"));
    Paste1 = View1->addAction(tr("粘贴"));
    Help1 = menuBar()->addMenu(tr("帮助"));
    Online1 = Help1->addAction(tr("联机"));
    Help2 = Help1->addAction(QStringLiteral("F.A.Q."));
    Print1->setObjectName(QStringLiteral("Print1"));
    SaveRecipe1->setObjectName(QStringLiteral("SaveRecipe1"));
    ApplyRecipe1->setObjectName(QStringLiteral("ApplyRecipe1"));
    Copy1->setObjectName(QStringLiteral("Copy1"));
    Paste1->setObjectName(QStringLiteral("Paste1"));

    // The keys every desktop program answers to, shown in the menus. Redo takes Ctrl+Y
    // besides the platform's own sequence.
    Open1->setShortcuts(QKeySequence::Open);
    Save1->setShortcuts(QKeySequence::Save);
    SaveAs1->setShortcuts(QKeySequence::SaveAs);
    if (SaveAs1->shortcuts().isEmpty())
        SaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Print1->setShortcuts(QKeySequence::Print);
    Exit1->setShortcuts(QKeySequence::Quit);
    Undo1->setShortcuts(QKeySequence::Undo);
    QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& extra :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        if (!redo.contains(extra)) redo.append(extra);
    Redo1->setShortcuts(redo);
    Copy1->setShortcuts(QKeySequence::Copy);
    Paste1->setShortcuts(QKeySequence::Paste);
    Online1->setShortcuts(QKeySequence::HelpContents);
    // F10 opens the menu bar, as on other desktops.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        menuBar()->setFocus(Qt::ShortcutFocusReason);
        menuBar()->setActiveAction(File1->menuAction());
    });
    File1->setObjectName(QStringLiteral("File1"));
    View1->setObjectName(QStringLiteral("View1"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Open1->setObjectName(QStringLiteral("Open1"));
    Save1->setObjectName(QStringLiteral("Save1"));
    SaveAs1->setObjectName(QStringLiteral("SaveAs1"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    Renew->setObjectName(QStringLiteral("Renew"));
    Online1->setObjectName(QStringLiteral("Online1"));
    Help2->setObjectName(QStringLiteral("Help2"));
}

void TForm1::buildViewMenu() {
    ViewScale1 = new QMenu(tr("视图"), this);
    ViewScale1->setObjectName(QStringLiteral("ViewScale1"));
    menuBar()->insertMenu(Help1->menuAction(), ViewScale1);
    FitView1 = ViewScale1->addAction(tr("适合窗口"));
    ActualSize1 = ViewScale1->addAction(tr("实际大小"));
    ViewIn1 = ViewScale1->addAction(tr("放大视图"));
    ViewOut1 = ViewScale1->addAction(tr("缩小视图"));
    FitView1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    ActualSize1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    QList<QKeySequence> in = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    if (!in.contains(QKeySequence(Qt::CTRL | Qt::Key_Equal)))
        in.append(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    ViewIn1->setShortcuts(in);
    ViewOut1->setShortcuts(QKeySequence::ZoomOut);
    connect(FitView1, &QAction::triggered, this, [this] { run([this] { emit fitViewAsked(); }); });
    connect(ActualSize1, &QAction::triggered, this,
            [this] { run([this] { emit actualSizeViewAsked(); }); });
    connect(ViewIn1, &QAction::triggered, this, [this] { run([this] { emit viewInAsked(); }); });
    connect(ViewOut1, &QAction::triggered, this, [this] { run([this] { emit viewOutAsked(); }); });
}

// The text tool is the one whose use is not plain from the picture: the status bar says how
// it works while it is chosen.
void TForm1::showToolStatus() {
    const QString text =
        tr("文字：单击图像放置文字框并输入，右键选择字体，双击或按 Enter "
           "盖印，Esc 放弃");
    const bool textTool = session_.page() == MarkingPage && settings_.marktool == TextTool;
    if (textTool && !opening_)
        StatusBar1->showMessage(text);
    else if (StatusBar1->currentMessage() == text)
        StatusBar1->clearMessage();
}

void TForm1::showViewScale(double scale, bool fits) {
    const QString percent =
        QString::number(scale * 100, 'g', scale * 100 >= 100 ? 4 : 3) + QLatin1Char('%');
    ViewScaleLabel->setText(fits ? tr("适合窗口") + QLatin1Char(' ') + percent : percent);
}

void TForm1::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(29);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    Panel3 = new QWidget(ToolBar1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedSize(236, 22);
    ToolBar1->addWidget(Panel3);

    toolBarGroup_ = new QButtonGroup(this);
    auto button = [this](const char* name, int x, const char* glyph, const QString& hint,
                         const char* disabledGlyph = nullptr) {
        const QString base = QStringLiteral(":/pindle/toolbar/");
        auto* b = new SpeedButton(
            Panel3, base + QString::fromLatin1(glyph) + QStringLiteral(".png"),
            disabledGlyph ? base + QString::fromLatin1(disabledGlyph) + QStringLiteral(".png")
                          : QString());
        b->setObjectName(QString::fromLatin1(name));
        b->move(x, 0);
        b->setToolTip(hint);
        b->setCheckable(true);
        toolBarGroup_->addButton(b);
        return b;
    };
    SpeedButton3 = button("SpeedButton3", 2, "open", tr("打开"));
    SpeedButton4 = button("SpeedButton4", 28, "save", tr("保存"));
    SpeedButton5 = button("SpeedButton5", 54, "undo", tr("撤消"), "undo_disabled");
    SpeedButton10 = button("SpeedButton10", 80, "redo", tr("重做"), "redo_disabled");
    SpeedButton6 = button("SpeedButton6", 106, "restore", tr("还原"));
    SpeedButton8 = button("SpeedButton8", 132, "zoom_out", tr("缩小"));
    SpeedButton9 = button("SpeedButton9", 158, "zoom_in", tr("放大"));
    SpeedButton16 = button("SpeedButton16", 184, "print", tr("打印"));
    SpeedButton7 = button("SpeedButton7", 210, "online", tr("联机"));

    bind(Open1, SpeedButton3, &TForm1::Open1Click);
    bind(Save1, SpeedButton4, &TForm1::Save1Click);
    bind(SaveAs1, nullptr, &TForm1::Save1Click);
    bind(Exit1, nullptr, &TForm1::Exit1Click);
    bind(Undo1, SpeedButton5, &TForm1::Undo1Click);
    bind(Redo1, SpeedButton10, &TForm1::Redo1Click);
    bind(Renew, SpeedButton6, &TForm1::RenewClick);
    bind(nullptr, SpeedButton8, &TForm1::SpeedButton8Click);
    bind(nullptr, SpeedButton9, &TForm1::SpeedButton9Click);
    bind(nullptr, SpeedButton16, &TForm1::SpeedButton16Click);
    bind(Online1, SpeedButton7, &TForm1::Online1Click);
    bind(Help2, nullptr, &TForm1::Help2Click);
    bind(Print1, nullptr, &TForm1::SpeedButton16Click);
    bind(Copy1, nullptr, &TForm1::Copy1Click);
    bind(SaveRecipe1, nullptr, &TForm1::SaveRecipe1Click);
    bind(ApplyRecipe1, nullptr, &TForm1::ApplyRecipe1Click);
    bind(Paste1, nullptr, &TForm1::Paste1Click);
}

void TForm1::bind(QAction* item, SpeedButton* button, void (TForm1::*handler)()) {
    auto runHandler = [this, handler] { run([this, handler] { (this->*handler)(); }); };
    if (item) connect(item, &QAction::triggered, this, runHandler);
    if (button) connect(button, &SpeedButton::clicked, this, runHandler);
}

void TForm1::run(const std::function<void()>& handler) {
    runGuarded(platform_, this, handler);
}

void TForm1::attachWorkArea(QMdiSubWindow& workArea) {
    workArea_ = &workArea;
    ClientArea->addSubWindow(&workArea);
    // A title bar with minimise and maximise but no close button (nor the system menu that
    // holds Close): closing the work area would lose the picture. Set after adding, which
    // puts the system menu back.
    workArea.setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowMinMaxButtonsHint);
}

void TForm1::fitWorkAreaToClient(const QSize& oldSize, const QSize& size) {
    if (!shown_ || !workArea_ || !oldSize.isValid() || workArea_->isMinimized() ||
        workArea_->isMaximized())
        return;
    const QRect client(QPoint(0, 0), size);
    const bool filled = workArea_->geometry() == QRect(QPoint(0, 0), oldSize);
    const bool grew = size.width() > oldSize.width() || size.height() > oldSize.height();
    if (filled || grew || !client.contains(workArea_->geometry())) workArea_->setGeometry(client);
}

// The tool panel moves with the main window by as much as the main window's frame moved,
// kept on the screen and off the main window's title bar. The frame's place, not the inside's:
// the window manager's frame arriving moves the inside but not the window. A move that comes
// with a frame where the last had none (or the other way round) is the frame arriving, not the
// user's; a frame that changes with maximising is followed.
void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    const QMargins frame = windowFrame(this);
    const FramePlace now{geometry().topLeft() - QPoint(frame.left(), frame.top()), frame};
    const std::optional<FramePlace> last = lastFramePlace_;
    lastFramePlace_ = now;
    const bool frameArrived = last && last->frame.isNull() != now.frame.isNull();
    if (!last || frameArrived || last->place == now.place || !panel_ || !panel_->isVisible() ||
        !shown_)
        return;
    const QRect moved =
        panel_->geometry().marginsAdded(windowFrame(panel_)).translated(now.place - last->place);
    const QRect placed = placePanel(moved, geometry().marginsAdded(frame), availableAreaOf(this));
    moveFrameTo(panel_, placed.topLeft());
}

void TForm1::FormCreate() {
    session_.setRestorePicture(Picture());
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        run([this] { FormShow(); });
    }
}

void TForm1::FormShow() {
    workArea_->resize(615, 504);
    session_.setRestorePicture(session_.picture());
    session_.chooseFirstDeform();
    session_.startHistory();
    markSaved();
}

// Closing, by Exit or by the close box, asks first when the picture has unsaved changes.
void TForm1::closeEvent(QCloseEvent* event) {
    cancelOpening();
    bool proceed = false;
    run([&] { proceed = confirmDiscard(); });
    if (!proceed) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    session_.releaseSketchSource();
    session_.release();
    // The tool panel ignores close requests; it goes with the main window.
    if (panel_) panel_->hide();
}

void TForm1::Exit1Click() {
    close();
}

}  // namespace pindle
