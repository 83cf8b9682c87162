/*
 * Lays a panel over the work area. It shows the mirror's current image, fitted below a bar of
 * controls, and follows its parent's size through an event filter. When the mirror shows a frame,
 * only the picture's rectangle is repainted. A left-button release over the picture is turned into
 * the frame pixel under it and emitted as clicked. pictureRect is shared by painting and by
 * framePoint, so both agree on where the picture lies.
 */
#include "main/MirrorPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "faces/FacePresets.h"
#include "mirror/Mirror.h"

namespace pindle {

MirrorPanel::MirrorPanel(mirror::Mirror& mirror, QWidget* over) : QWidget(over), mirror_(mirror) {
    setObjectName(QStringLiteral("MirrorPanel"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    bar_ = new QWidget(this);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(4, 2, 4, 2);
    MirroredBox = new QCheckBox(tr("镜像"), bar_);
    MirroredBox->setObjectName(QStringLiteral("MirroredBox"));
    MirroredBox->setChecked(mirror.mirrored());
    PresetBox = new QComboBox(bar_);
    PresetBox->setObjectName(QStringLiteral("PresetBox"));
    // The face page's presets, as its buttons name them.
    PresetBox->addItem(tr("脸部滑块"), QString());
    const QString captions[] = {tr("大眼睛"), tr("大鼻子"), tr("小脸"), tr("漫画")};
    const auto& presets = faces::facePresets();
    // Captions and presets are paired by position, and only as many entries are added as both
    // lists have. A fifth preset would get no entry.
    for (std::size_t i = 0; i < presets.size() && i < std::size(captions); ++i)
        PresetBox->addItem(captions[i], QString::fromLatin1(presets[i].id));
    ClickEffectBox = new QComboBox(bar_);
    ClickEffectBox->setObjectName(QStringLiteral("ClickEffectBox"));
    ClickEffectBox->addItem(tr("球面膨胀"), QStringLiteral("bulge"));
    ClickEffectBox->addItem(tr("球面收缩"), QStringLiteral("pinch"));
    ClickEffectBox->addItem(tr("右旋"), QStringLiteral("twirlright"));
    ClickEffectBox->addItem(tr("左旋"), QStringLiteral("twirlleft"));
    SnapshotButton = new QPushButton(tr("快照"), bar_);
    SnapshotButton->setObjectName(QStringLiteral("SnapshotButton"));
    SnapshotButton->setToolTip(tr("当前画面成为编辑的图像（空格键）"));
    RecordButton = new QPushButton(tr("录制"), bar_);
    RecordButton->setObjectName(QStringLiteral("RecordButton"));
    RecordButton->setCheckable(true);
    CloseButton = new QPushButton(tr("关闭镜子"), bar_);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    NoteLabel = new QLabel(bar_);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    for (QWidget* w : std::initializer_list<QWidget*>{MirroredBox, PresetBox, ClickEffectBox,
                                                      SnapshotButton, RecordButton, CloseButton})
        w->setFocusPolicy(Qt::NoFocus);  // Space belongs to Snapshot
    layout->addWidget(MirroredBox);
    layout->addWidget(PresetBox);
    layout->addWidget(ClickEffectBox);
    layout->addWidget(SnapshotButton);
    layout->addWidget(RecordButton);
    layout->addWidget(CloseButton);
    layout->addWidget(NoteLabel, 1);

    // Filtering the parent's events lets the panel follow its resizes; setGeometry covers the size
    // the parent has now.
    over->installEventFilter(this);
    setGeometry(over->rect());
    // Each new frame repaints only the picture's rectangle, so the bar is not drawn again.
    connect(&mirror_, &mirror::Mirror::frameShown, this, [this] { update(pictureRect()); });
}

QString MirrorPanel::clickEffect() const {
    return ClickEffectBox->currentData().toString();
}

bool MirrorPanel::eventFilter(QObject* watched, QEvent* event) {
    // The panel covers the work area's whole inside, whatever its size.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget*>(watched)->rect());
    // The event still goes on to the parent.
    return QWidget::eventFilter(watched, event);
}

QRect MirrorPanel::pictureRect() const {
    // The area starts below the bar's preferred height. std::max keeps the height from going
    // negative when the panel is shorter than the bar.
    const QRect area(0, bar_->sizeHint().height(), width(),
                     std::max(0, height() - bar_->sizeHint().height()));
    const QImage& image = mirror_.image();
    // Without an image, or with no room, the whole area is the answer.
    if (image.isNull() || area.isEmpty()) return area;
    // Fitted as a photo is: the whole frame, no larger than the area, never stretched.
    QSize size = image.size();
    // Only a frame larger than the area is scaled down, keeping its proportions. For example,
    // 1280x720 in a 640x600 area becomes 640x360, placed 120 below the area's top. A smaller frame
    // keeps its size and is centred.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    return QRect(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
}

bool MirrorPanel::framePoint(QPoint at, QPoint& frame) const {
    const QRect r = pictureRect();
    const QImage& image = mirror_.image();
    if (image.isNull() || !r.contains(at) || r.isEmpty()) return false;
    // The centre of the widget pixel (+0.5) is mapped in proportion to the frame. For example, 10
    // pixels in on a 640-wide picture of a 1280-wide frame gives 10.5*1280/640 = 21. Because the
    // point lies inside r, the result stays below the frame size.
    frame = QPoint(static_cast<int>((at.x() - r.left() + 0.5) * image.width() / r.width()),
                   static_cast<int>((at.y() - r.top() + 0.5) * image.height() / r.height()));
    return true;
}

void MirrorPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QImage& image = mirror_.image();
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), image);
    }
    // The bar's geometry is set on each paint, so it spans the panel's current width.
    bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
}

void MirrorPanel::mouseReleaseEvent(QMouseEvent* event) {
    QPoint frame;
    // Only a release of the left button on the picture emits a click; a release outside the
    // picture does nothing.
    if (event->button() == Qt::LeftButton && framePoint(event->position().toPoint(), frame))
        emit clicked(frame);
}

}  // namespace pindle
