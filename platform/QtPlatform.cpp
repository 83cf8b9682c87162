/*
 * Implements Platform with Qt's message boxes and standard dialogs. Each method builds its dialog
 * on the stack, runs it through runModal, and turns the result into the interface's plain answer.
 * Both file dialogs share runFileDialog and differ only in accept mode. The colour dialog serves
 * chooseColour and also the colour button inside FontAndColourDialog. That dialog embeds a
 * button-less QFontDialog beside a colour swatch, so one OK returns both font and colour. A
 * cancelled dialog gives an empty optional.
 */
#include "platform/QtPlatform.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ModalDialog.h"
#include "platform/PictureFileDialog.h"

namespace pindle {

namespace {

// Maps the interface's icons to Qt's: Stop becomes Critical, and None falls out of the switch to
// NoIcon.
QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Shared by open and save. A dialog that was accepted but yields an empty file name still counts
// as no choice, so callers never receive an empty fileName.
std::optional<FileChoice> runFileDialog(QWidget* owner, const QStringList& filters,
                                        const FileChoice& start, QFileDialog::AcceptMode mode) {
    PictureFileDialog dialog(owner, mode, filters, start);
    if (runModal(dialog) != QDialog::Accepted) return {};
    FileChoice choice = dialog.choice();
    if (choice.fileName.isEmpty()) return {};
    return choice;
}

std::optional<QColor> runColourDialog(QWidget* owner, const QColor& initial) {
    // Qt's colour dialog always shows its custom colours.
    QColorDialog dialog(initial, owner);
    if (runModal(dialog) != QDialog::Accepted) return {};
    const QColor c = dialog.selectedColor();
    // An accepted dialog with an invalid colour is treated like a cancel.
    if (!c.isValid()) return {};
    return c;
}

// Qt's font dialog has no colour; this one puts the font dialog and a colour button
// together, as the marking text needs both. It takes the font dialog's own title.
class FontAndColourDialog : public QDialog {
  public:
    // The font dialog is embedded as a plain child widget (Qt::Widget) with its own buttons
    // hidden, so this dialog's single OK/Cancel row decides font and colour together. colour_
    // starts at the initial colour and changes only when the nested colour dialog is accepted.
    FontAndColourDialog(QWidget* owner, const Platform::FontChoice& initial)
        : QDialog(owner), colour_(initial.colour) {
        fonts_ = new QFontDialog(initial.font, this);
        setWindowTitle(fonts_->windowTitle());
        fonts_->setWindowFlags(Qt::Widget);
        fonts_->setOption(QFontDialog::NoButtons, true);
        auto* colourButton =
            new QPushButton(QCoreApplication::translate("pindle::QtPlatform", "颜色..."), this);
        swatch_ = new QLabel(this);
        swatch_->setFixedSize(40, 20);
        swatch_->setAutoFillBackground(true);
        // Paints the swatch before the dialog is shown, so the initial colour is visible at once.
        showColour();
        connect(colourButton, &QPushButton::clicked, this, [this] {
            // A cancelled colour dialog leaves colour_ and the swatch as they were.
            if (const auto c = runColourDialog(this, colour_)) {
                colour_ = *c;
                showColour();
            }
        });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* colourRow = new QHBoxLayout;
        colourRow->addWidget(colourButton);
        colourRow->addWidget(swatch_);
        colourRow->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(fonts_);
        layout->addLayout(colourRow);
        layout->addWidget(buttons);
    }
    // Reads the font dialog's current font, since the embedded dialog has no buttons of its own to
    // accept a selection. The colour is whatever the colour button last chose.
    Platform::FontChoice choice() const { return {fonts_->currentFont(), colour_}; }

  private:
    // The swatch shows the colour as its Window background, which is drawn because
    // autoFillBackground is set in the constructor.
    void showColour() {
        QPalette p = swatch_->palette();
        p.setColor(QPalette::Window, colour_);
        swatch_->setPalette(p);
    }
    QFontDialog* fonts_;
    QLabel* swatch_;
    QColor colour_;
};

}  // namespace

void QtPlatform::showMessage(QWidget* owner, const QString& caption, const QString& text,
                             MessageIcon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner);
    runModal(box);
}

bool QtPlatform::askYesNo(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    // No is the default button, so pressing Enter does not confirm. Any result other than Yes
    // reads as false.
    box.setDefaultButton(QMessageBox::No);
    return runModal(box) == QMessageBox::Yes;
}

UnsavedAnswer QtPlatform::askSaveDiscardCancel(QWidget* owner, const QString& caption,
                                               const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    // Save is the default and Escape means Cancel. Any other result, such as closing the box, also
    // maps to Cancel through the default branch.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (runModal(box)) {
        case QMessageBox::Save:
            return UnsavedAnswer::Save;
        case QMessageBox::Discard:
            return UnsavedAnswer::Discard;
        default:
            return UnsavedAnswer::Cancel;
    }
}

std::optional<QColor> QtPlatform::chooseColour(QWidget* owner, const QColor& initial) {
    return runColourDialog(owner, initial);
}

std::optional<Platform::FontChoice> QtPlatform::chooseFont(QWidget* owner,
                                                           const FontChoice& initial) {
    FontAndColourDialog dialog(owner, initial);
    // On OK the font and colour come back together, even when only one of them was changed.
    if (runModal(dialog) != QDialog::Accepted) return {};
    return dialog.choice();
}

std::optional<FileChoice> QtPlatform::chooseOpenFile(QWidget* owner, const QStringList& filters,
                                                     const FileChoice& start) {
    return runFileDialog(owner, filters, start, QFileDialog::AcceptOpen);
}

std::optional<FileChoice> QtPlatform::chooseSaveFile(QWidget* owner, const QStringList& filters,
                                                     const FileChoice& start) {
    return runFileDialog(owner, filters, start, QFileDialog::AcceptSave);
}

bool QtPlatform::choosePrinter(QWidget* owner, QPrinter& printer) {
    // The dialog writes the user's settings straight into the caller's printer; the return value
    // only says whether they were confirmed.
    QPrintDialog dialog(&printer, owner);
    return runModal(dialog) == QDialog::Accepted;
}

bool QtPlatform::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace pindle
