// The pointer circle, the cursors, and the marking tools with the text box.
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScrollArea>
#include <QTextEdit>
#include <QWheelEvent>
#include <cmath>

#include "marks/DashedLine.h"
#include "marks/PenDisc.h"
#include "marks/QtColour.h"
#include "marks/TextStamp.h"
#include "platform/Platform.h"
#include "session/Session.h"
#include "session/ToolSettings.h"
#include "warp/WarpPass.h"
#include "workarea/Work_area_s.h"
#include "workarea/marking/PenCursor.h"
#include "workarea/marking/PointerCircle.h"

namespace pindle {

namespace {

const QString kMemoText = QStringLiteral("Please input text at here");

ShiftState shiftOf(const QMouseEvent* event) {
    ShiftState s;
    s.left = event->buttons().testFlag(Qt::LeftButton);
    s.right = event->buttons().testFlag(Qt::RightButton);
    s.middle = event->buttons().testFlag(Qt::MiddleButton);
    s.keys = event->modifiers();
    return s;
}

}  // namespace

// The circle, the text box and its label live on the scroll view's viewport, the work
// area's surface, in its coordinates: the picture control's position plus picture
// coordinates. The circle's overlay is made last, so it lies above the other two.
void TWork_area::buildMarking() {
    QWidget* surface = ScrollBox->viewport();

    Memo1 = new QTextEdit(surface);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAcceptRichText(false);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setGeometry(0, 0, 225, 73);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(21);
    Memo1->setFont(font);
    setMemoFontColour(Qt::red);
    Memo1->setToolTip(tr("右键编辑字体,双击确定"));
    // Its own context menu is off: a right press opens the font dialog instead.
    Memo1->setContextMenuPolicy(Qt::PreventContextMenu);
    Memo1->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Qt delivers the box's mouse events to its viewport, and those on its frame to the box
    // itself; both are the box's. Moves without a button held set the corner cursors.
    Memo1->setMouseTracking(true);
    Memo1->viewport()->setMouseTracking(true);
    Memo1->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    Memo1->hide();

    Label1 = new QLabel(surface);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    Label1->setMargin(0);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->hide();

    pointerCircle = new PointerCircle(surface);
    pointerCircle->setObjectName(QStringLiteral("PointerCircle"));
    // The text box lies on the picture like a window of its own: it covers the circle.
    Memo1->raise();
    // A picture that changes is painted over the circle: an effect's result, a pen disc, a
    // new picture hide what lies in their area until the next move draws the circle again.
    Image1->setRepaintHandler([this](const QRegion& area) {
        pointerCircle->paintedOver(area.translated(Image1->pos()));
    });
    // Ctrl and the wheel change the view scale around the pointer; in fit view the scale
    // follows the work area's size.
    ScrollBox->viewport()->installEventFilter(this);

    // Scrolling moves the picture control; the text box and the label move with it.
    Image1->installEventFilter(this);
}

bool TWork_area::eventFilter(QObject* watched, QEvent* event) {
    // The fit view follows the work area's size.
    if (watched == ScrollBox && event->type() == QEvent::Resize && fitView_) fitView();
    if (Memo1 && (watched == Memo1->viewport() || watched == Memo1)) {
        if (memoEvent(static_cast<QWidget*>(watched), event)) return true;
    } else if (watched == Image1 && (event->type() == QEvent::MouseButtonPress ||
                                     event->type() == QEvent::MouseButtonDblClick)) {
        memoPressedLast_ = false;
    } else if ((watched == ScrollBox->viewport() || watched == Image1) &&
               event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers().testFlag(Qt::ControlModifier) && wheel->angleDelta().y() != 0) {
            QPoint at = wheel->position().toPoint();
            if (watched == Image1) at = Image1->mapTo(ScrollBox->viewport(), at);
            guarded([&] {
                if (wheel->angleDelta().y() > 0)
                    zoomViewIn(at);
                else
                    zoomViewOut(at);
            });
            return true;
        }
    } else if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize) {
        if (fitView_) guarded([&] { fitView(); });
    } else if (watched == Image1 && event->type() == QEvent::Move) {
        const auto* move = static_cast<QMoveEvent*>(event);
        const QPoint delta = move->pos() - move->oldPos();
        Memo1->move(Memo1->pos() + delta);
        Label1->move(Label1->pos() + delta);
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

// The box's mouse events (on its viewport or its frame) in box coordinates, under the error
// guard. True when the event must not reach the text box itself: a right press opens the font
// dialog, and a press in a corner moves or resizes the box without touching its text.
bool TWork_area::memoEvent(QWidget* target, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF inTarget = mouse->position();
            const QPoint offset = target->mapTo(Memo1, QPoint(0, 0));
            const int x = static_cast<int>(std::floor(inTarget.x())) + offset.x();
            const int y = static_cast<int>(std::floor(inTarget.y())) + offset.y();
            const ShiftState shift = shiftOf(mouse);
            const Qt::MouseButton button = mouse->button();
            const bool dragging = memomove || memosize;
            if (event->type() == QEvent::MouseButtonPress) {
                memoPressedLast_ = true;
                Image1->pressElsewhere();
                guarded([&] { Memo1MouseDown(button, shift, x, y); });
                return button == Qt::RightButton || memomove || memosize;
            }
            if (event->type() == QEvent::MouseMove)
                guarded([&] { Memo1MouseMove(shift, x, y); });
            else
                guarded([&] { Memo1MouseUp(button, shift, x, y); });
            return dragging;
        }
        case QEvent::MouseButtonDblClick: {
            // Only two left presses on the box make a double click. Qt also pairs a press on
            // the picture (which places the box under the pointer) with a quick second press
            // on the box: that second press is the box's first, a plain press.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && memoPressedLast_) {
                guarded([this] { Memo1DblClick(); });
                return true;
            }
            QMouseEvent press(QEvent::MouseButtonPress, mouse->position(), mouse->scenePosition(),
                              mouse->globalPosition(), mouse->button(), mouse->buttons(),
                              mouse->modifiers(), mouse->pointingDevice());
            QApplication::sendEvent(target, &press);
            return true;
        }
        case QEvent::ContextMenu:
            return true;
        case QEvent::KeyPress: {
            // Enter stamps the text as a double click does (Shift+Enter starts a new line);
            // Escape drops the box, leaving the picture as it is.
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && !key->modifiers().testFlag(Qt::ShiftModifier)) {
                guarded([this] { Memo1DblClick(); });
                return true;
            }
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                Memo1->hide();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

QColor TWork_area::memoFontColour() const {
    return Memo1->palette().color(QPalette::Text);
}

void TWork_area::setMemoFontColour(const QColor& colour) {
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, colour);
    Memo1->setPalette(palette);
}

QColor TWork_area::markingColour() const {
    return toQColor(session_.markingColour());
}

// The circle is erased with the square recorded when it was drawn.
void TWork_area::erasecircle() {
    pointerCircle->erasecircle();
}

void TWork_area::drawcircle() {
    pointerCircle->drawcircle();
}

// On the deform and twist pages, with the pointer at least 3 pixels inside the picture,
// the circle of radius warpradius around the pointer.
void TWork_area::circleStep(int X, int Y) {
    const int shown = page();
    if (shown != DeformPage && shown != TwistPage) return;
    if (!pointerCircleShown(X, Y, picture().width(), picture().height())) return;
    // The circle's centre is the middle of the pointer's pixel, its radius at the view scale.
    const double scale = Image1->viewScale();
    const QPoint centre =
        Image1->pos() + Image1->toView(QPoint(X, Y)) + QPoint(int(scale / 2), int(scale / 2));
    pointerCircle->placecircle(centre.x(), centre.y(),
                               std::max(1, int(std::lround(settings_.warpradius * scale))));
    drawcircle();
}

void TWork_area::setsigncursor() {
    if (page() != MarkingPage) {
        Image1->setCursor(Qt::ArrowCursor);
        return;
    }
    switch (settings_.marktool) {
        case LineTool:
            Image1->setCursor(Qt::CrossCursor);
            break;
        case PenTool:
            Image1->setCursor(makePenCursor());
            break;
        case TextTool:
            Image1->setCursor(Qt::IBeamCursor);
            break;
        default:  // no tool: the cursor stays
            break;
    }
}

// The pen's disc at (X, Y) into penbuffer, and the disc's box of penbuffer into the
// picture: the stroke shows while it is drawn, and only the disc is repainted.
void TWork_area::penDisc(int X, int Y) {
    stampDisc(*penbuffer, X, Y, penRadius_, penColour_);
    penPoints_.emplace_back(X, Y);
    const std::int64_t reach = penRadius_;
    session_.showStroke(WarpDestination(*penbuffer, std::int64_t{X} - reach,
                                        std::int64_t{Y} - reach, std::int64_t{X} + reach + 1,
                                        std::int64_t{Y} + reach + 1));
}

// The discs along the way from the last position, so that a fast stroke is no row of dots;
// only their box is repainted.
void TWork_area::penStep(ShiftState Shift, int X, int Y) {
    if (!Shift.left || page() != MarkingPage || settings_.marktool != PenTool || !penbuffer) return;
    const QPoint from = penLast_;
    penLast_ = QPoint(X, Y);
    penPoints_.emplace_back(X, Y);
    stampStroke(*penbuffer, from.x(), from.y(), X, Y, penRadius_, penColour_);
    const std::int64_t reach = penRadius_;
    session_.showStroke(WarpDestination(*penbuffer, std::int64_t{std::min(from.x(), X)} - reach,
                                        std::int64_t{std::min(from.y(), Y)} - reach,
                                        std::int64_t{std::max(from.x(), X)} + reach + 1,
                                        std::int64_t{std::max(from.y(), Y)} + reach + 1));
}

void TWork_area::markingPress(int X, int Y) {
    const Colour colour = fromQColor(markingColour());
    switch (settings_.marktool) {
        case LineTool:  // line: the pen and the start point; nothing shows until the release
            lineStart_ = QPoint(X, Y);
            lineWidth_ = settings_.penwidth;
            lineColour_ = colour;
            linePressed_ = true;
            break;
        case PenTool:
            penbuffer = picture();
            penRadius_ = settings_.penwidth;
            penColour_ = colour;
            penLast_ = QPoint(X, Y);
            penPoints_.clear();
            penDisc(X, Y);
            break;
        case TextTool: {  // the box at the press point, its text reset
            const QPoint at = Image1->pos() + Image1->toView(QPoint(X, Y));
            Memo1->move(at);
            Memo1->setPlainText(kMemoText);
            // The starting text is selected, so what the user types replaces it.
            Memo1->selectAll();
            Memo1->show();
            Memo1->setFocus(Qt::MouseFocusReason);
            Label1->setText(QString());
            Label1->move(at);
            break;
        }
        default:
            break;
    }
}

// The line or the pen stroke becomes a mark of the picture; the press's end makes it a
// history state.
void TWork_area::markingRelease(int X, int Y) {
    switch (settings_.marktool) {
        case LineTool:
            if (linePressed_) {
                linePressed_ = false;
                RecipeMark line{
                    RecipeMark::Kind::Line, lineColour_, double(lineWidth_), {}, {}, {}, 0, 0};
                line.points = {{lineStart_.x(), lineStart_.y()}, {X, Y}};
                session_.apply(Edit::mark(std::move(line), HistoryStep::Press));
            }
            break;
        case PenTool:
            if (penbuffer) {
                // The stroke shows already; applying it stamps the same discs again.
                penbuffer.reset();
                RecipeMark pen{
                    RecipeMark::Kind::Pen, penColour_, double(penRadius_), {}, {}, {}, 0, 0};
                for (const QPoint& p : penPoints_) pen.points.emplace_back(p.x(), p.y());
                penPoints_.clear();
                session_.apply(Edit::mark(std::move(pen), HistoryStep::Press));
            }
            break;
        default:
            break;
    }
}

void TWork_area::Memo1MouseDown(Qt::MouseButton, ShiftState Shift, int X, int Y) {
    if (Shift.right) {
        const Platform::FontChoice initial{Memo1->font(), memoFontColour()};
        if (const auto chosen = platform_.chooseFont(this, initial)) {
            Memo1->setFont(chosen->font);
            if (chosen->colour.isValid()) setMemoFontColour(chosen->colour);
        }
    }
    if (Shift.left && X < 5 && Y < 5) {
        memodragx = X;
        memodragy = Y;
        memomove = true;
    }
    if (Shift.left && X > Memo1->width() - 15 && Y > Memo1->height() - 15) {
        memodragx = X;
        memodragy = Y;
        memosize = true;
    }
}

void TWork_area::Memo1MouseMove(ShiftState Shift, int X, int Y) {
    Qt::CursorShape shape = Qt::IBeamCursor;
    if (X < 5 && Y < 5)
        shape = Qt::SizeAllCursor;
    else if (X > Memo1->width() - 15 && Y > Memo1->height() - 15)
        shape = Qt::SizeFDiagCursor;
    // The frame shows the same cursor as the text inside it.
    Memo1->viewport()->setCursor(shape);
    Memo1->setCursor(shape);
    if (Shift.left && memomove) {
        Memo1->move(Memo1->x() + X - memodragx, Memo1->y() + Y - memodragy);
        Label1->move(Memo1->pos());
    }
}

void TWork_area::Memo1MouseUp(Qt::MouseButton Button, ShiftState, int X, int Y) {
    memomove = false;
    if (Button == Qt::LeftButton && memosize) {
        const int width = std::max(Memo1->width() + X - memodragx, 15);
        Memo1->resize(width, Memo1->height());
        const int height = std::max(Memo1->height() + Y - memodragy, 15);
        Memo1->resize(Memo1->width(), height);
    }
    memosize = false;
}

// The font the box shows on the screen, in picture pixels: at a view scale other than 1:1
// the stamped text is as large in the picture as the box showed it over the picture.
QFont TWork_area::pictureFont(const QFont& shown) const {
    const double scale = viewScale();
    if (scale == 1.0) return shown;
    QFont font = shown;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() / scale))));
    else
        font.setPointSizeF(font.pointSizeF() / scale);
    return font;
}

// Stamps the text: the label takes the box's text and font, the box goes, and the pixels
// of the label's text in exactly the font's colour go into the picture. The label's look is
// rendered offscreen without antialiasing, never read back from the screen.
void TWork_area::Memo1DblClick() {
    const QString text = Memo1->toPlainText();
    const QFont shown = Memo1->font();
    const QColor colour = memoFontColour();
    Label1->setText(text);
    Label1->setFont(shown);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, colour);
    Label1->setPalette(palette);
    Label1->resize(textLabelSize(text, shown));
    Label1->show();
    Memo1->hide();

    // The box's place on the view, in picture pixels, and its text at the picture's size.
    const QPoint at = Image1->toPicture(Label1->pos() - Image1->pos());
    const QFont font = pictureFont(shown);
    const QSize size = font == shown ? Label1->size() : textLabelSize(text, font);
    RecipeMark mark{RecipeMark::Kind::Text, fromQColor(colour), 0,
                    {{at.x(), at.y()}},     text.toStdString(), font.toString().toStdString(),
                    size.width(),           size.height()};
    Label1->hide();
    session_.apply(Edit::mark(std::move(mark)));
}

}  // namespace pindle
