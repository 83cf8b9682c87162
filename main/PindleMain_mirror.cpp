// The live mirror: View > Mirror, the panel over the work area, Snapshot and Record.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMediaDevices>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "faces/FacePresets.h"
#include "faces/ModelFolder.h"
#include "main/MirrorPanel.h"
#include "main/PindleMain.h"
#include "mirror/Mirror.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"

namespace pindle {

// Cameras are listed when the menu opens, not here. The Snapshot action is added to the window
// itself, so Space works while the menu is closed. It stays disabled until showMirrorPanel enables
// it, and stopMirror disables it again.
void TForm1::buildMirrorMenu() {
    Mirror1 = ViewScale1->addMenu(tr("镜子"));
    Mirror1->setObjectName(QStringLiteral("Mirror1"));
    // The cameras are listed afresh each time the menu opens: they come and go.
    connect(Mirror1, &QMenu::aboutToShow, this, [this] {
        // aboutToShow fires on every opening, so the old entries are cleared first; otherwise each
        // opening would add a second copy of every camera.
        Mirror1->clear();
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        if (cameras.isEmpty()) Mirror1->addAction(tr("（没有摄像头）"))->setEnabled(false);
        // Each entry captures only the camera's index. startMirrorCamera reads the list again when
        // it runs and falls back if that index is gone.
        for (int i = 0; i < cameras.size(); ++i)
            connect(Mirror1->addAction(cameras[i].description()), &QAction::triggered, this,
                    [this, i] { run([this, i] { startMirrorCamera(i); }); });
        Mirror1->addSeparator();
        connect(Mirror1->addAction(tr("视频文件…")), &QAction::triggered, this, [this] {
            run([this] {
                const QStringList filters = {tr("视频 (*.mp4 *.webm *.mov *.mkv *.avi)"),
                                             tr("所有文件 (*)")};
                if (auto chosen = platform_.chooseOpenFile(this, filters, videoChoice_)) {
                    videoChoice_ = *chosen;
                    startMirror(chosen->fileName);
                }
            });
        });
        QAction* close = Mirror1->addAction(tr("关闭镜子"));
        // Close is enabled only while a panel exists, because stopMirror is what deletes it.
        close->setEnabled(mirrorPanel_ != nullptr);
        connect(close, &QAction::triggered, this, [this] { run([this] { stopMirror(); }); });
    });
    // Space takes a snapshot while the mirror is open.
    MirrorSnapshot1 = new QAction(tr("快照"), this);
    MirrorSnapshot1->setShortcut(QKeySequence(Qt::Key_Space));
    MirrorSnapshot1->setEnabled(false);
    addAction(MirrorSnapshot1);
    connect(MirrorSnapshot1, &QAction::triggered, this,
            [this] { run([this] { MirrorSnapshotClick(); }); });
}

// The Mirror is made on first use and kept. Its signals are connected only here, so starting it
// again does not connect them twice. Status texts also go to the panel's note label while a panel
// is open.
void TForm1::ensureMirror() {
    if (!mirror_) {
        mirror_ = std::make_unique<mirror::Mirror>(faces::modelFolderOfThisProgram());
        connect(mirror_.get(), &mirror::Mirror::message, this, [this](const QString& text) {
            StatusBar1->showMessage(text);
            if (mirrorPanel_) mirrorPanel_->NoteLabel->setText(text);
        });
        connect(mirror_.get(), &mirror::Mirror::rateChanged, this, [this](double rate) {
            StatusBar1->showMessage(tr("镜子：每秒 %1 帧").arg(rate, 0, 'f', 1));
        });
        // A recording that fills up is written through writeClip, which stops it and asks for a
        // file.
        connect(mirror_.get(), &mirror::Mirror::recordingFull, this,
                [this] { run([this] { writeClip(); }); });
    }
}

// An empty name means the default camera. The camera list is checked first, so that case warns
// without touching the Mirror. A failed camera start shows no box here. The panel appears only
// after a source has started.
void TForm1::startMirror(const QString& videoFile) {
    ensureMirror();
    // No source: the message says what was looked for; the editor stays as it was.
    bool started = false;
    if (videoFile.isEmpty()) {
        if (QMediaDevices::videoInputs().isEmpty()) {
            platform_.showMessage(
                this, programTitle(),
                tr("没有找到摄像头：Qt Multimedia 在这台电脑上没有列出视频输入设备"
                   "（如 /dev/video*）。"),
                MessageIcon::Warning);
            return;
        }
        started = mirror_->startCamera();
    } else {
        started = mirror_->startFile(videoFile);
        if (!started)
            platform_.showMessage(this, programTitle(), tr("没有这个视频文件：%1").arg(videoFile),
                                  MessageIcon::Warning);
    }
    if (started) showMirrorPanel();
}

void TForm1::startMirrorCamera(int cameraIndex) {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    // For example, with two cameras listed, index 2 goes to startMirror(QString()), which warns if
    // none are left or starts the default camera.
    if (cameraIndex < 0 || cameraIndex >= cameras.size()) {
        startMirror(QString());
        return;
    }
    ensureMirror();
    if (mirror_->startCamera(cameras[cameraIndex])) showMirrorPanel();
}

// Every start enables Snapshot, but the panel is made only once and reused until stopMirror
// deletes it. It sits over the work area's widget when there is one, otherwise over the central
// widget.
void TForm1::showMirrorPanel() {
    MirrorSnapshot1->setEnabled(true);
    if (mirrorPanel_) return;
    QWidget* over = workArea_ != nullptr && workArea_->widget() != nullptr ? workArea_->widget()
                                                                           : centralWidget();
    mirrorPanel_ = new MirrorPanel(*mirror_, over);
    MirrorPanel* panel = mirrorPanel_;
    connect(panel->MirroredBox, &QCheckBox::toggled, this,
            [this](bool on) { mirror_->setMirrored(on); });
    connect(panel->PresetBox, &QComboBox::currentIndexChanged, this, [this, panel](int) {
        const QString id = panel->PresetBox->currentData().toString();
        // The sliders start from the face page's. A preset whose id matches replaces them, so an
        // entry with an empty id keeps the face page's sliders.
        faces::FaceSliders sliders = session_.faceSliders();
        for (const faces::FacePreset& p : faces::facePresets())
            if (id == QLatin1String(p.id)) sliders = p.sliders;
        mirror_->pipeline().settings().sliders = sliders;
    });
    // Without a preset chosen, the face page's sliders act on every frame.
    connect(mirror_.get(), &mirror::Mirror::frameShown, panel, [this, panel] {
        // This connection has the panel as its context, so it ends when the panel is deleted.
        if (panel->PresetBox->currentData().toString().isEmpty())
            mirror_->pipeline().settings().sliders = session_.faceSliders();
    });
    connect(panel, &MirrorPanel::clicked, this, [this, panel](QPoint at) {
        run([&] {
            // The panel's radius and depth: the deform page's for the bulge and pinch, the
            // twist page's for the twirls.
            const QString effect = panel->clickEffect();
            // An effect whose name starts with "twirl" takes trackBar 3 and 4; any other effect
            // takes trackBar 1 and 2.
            const bool twirl = effect.startsWith(QLatin1String("twirl"));
            mirror_->pipeline().place(effect.toStdString(), at.x(), at.y(),
                                      session_.trackBar(twirl ? 3 : 1),
                                      session_.trackBar(twirl ? 4 : 2));
        });
    });
    connect(panel->SnapshotButton, &QPushButton::clicked, this,
            [this] { run([this] { MirrorSnapshotClick(); }); });
    connect(panel->RecordButton, &QPushButton::clicked, this,
            [this] { run([this] { MirrorRecordClick(); }); });
    connect(panel->CloseButton, &QPushButton::clicked, this,
            [this] { run([this] { stopMirror(); }); });
    panel->show();
    panel->raise();
}

void TForm1::stopMirror() {
    if (mirror_) {
        // A running recording is written before the stop, so its frames are offered for saving and
        // not lost.
        if (mirror_->isRecording()) writeClip();
        mirror_->stop();
    }
    MirrorSnapshot1->setEnabled(false);
    // This also runs when no panel was made: deleting a null pointer does nothing.
    delete mirrorPanel_;
    mirrorPanel_ = nullptr;
    StatusBar1->clearMessage();
}

void TForm1::MirrorSnapshotClick() {
    if (!mirror_ || !mirrorPanel_) return;
    // A successful snapshot shows its note for 5000 ms.
    if (mirror_->snapshot(session_))
        StatusBar1->showMessage(tr("快照成为编辑的图像（撤消可取回原来的图像）"), 5000);
}

void TForm1::MirrorRecordClick() {
    if (!mirror_ || !mirrorPanel_) return;
    // The same button toggles recording. The first click starts it; the second goes to writeClip,
    // which stops it and resets the button.
    if (!mirror_->isRecording()) {
        mirror_->startRecording();
        mirrorPanel_->RecordButton->setChecked(true);
        mirrorPanel_->RecordButton->setText(tr("停止录制"));
        return;
    }
    writeClip();
}

// The clip so far goes to the file the user chooses (animated WebP); cancelled, it is dropped.
void TForm1::writeClip() {
    if (!mirror_) return;
    // Recording stops and the button resets before the dialog opens, so a cancelled dialog still
    // ends the recording. A null clip means there is nothing to write.
    std::unique_ptr<mirror::WebpClip> clip = mirror_->stopRecording();
    if (mirrorPanel_) {
        mirrorPanel_->RecordButton->setChecked(false);
        mirrorPanel_->RecordButton->setText(tr("录制"));
    }
    if (!clip) return;
    const auto chosen = platform_.chooseSaveFile(this, {tr("动画 WebP (*.webp)")}, clipChoice_);
    if (!chosen) return;
    clipChoice_ = *chosen;
    QString name = chosen->fileName;
    // The check ignores case. "clip" becomes "clip.webp", while "a.WEBP" stays as it is.
    if (!name.endsWith(QLatin1String(".webp"), Qt::CaseInsensitive)) name += QLatin1String(".webp");
    BusyCursor busy;
    clip->write(name.toStdString());
    // %n takes the clip's frame count, so the text can use the plural form.
    StatusBar1->showMessage(tr("已保存 %n 帧的片段", nullptr, int(clip->times().size())), 5000);
}

}  // namespace pindle
