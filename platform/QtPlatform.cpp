#include "platform/QtPlatform.h"

#include <QColorDialog>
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

#include "platform/PictureFileDialog.h"

namespace pindle {

namespace {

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

std::optional<FileChoice> runFileDialog(QWidget* owner, const QStringList& filters,
                                        const FileChoice& start, QFileDialog::AcceptMode mode) {
    PictureFileDialog dialog(owner, mode, filters, start);
    if (dialog.exec() != QDialog::Accepted) return {};
    FileChoice choice = dialog.choice();
    if (choice.fileName.isEmpty()) return {};
    return choice;
}

// Qt's font dialog has no colour; this one puts the font dialog and a colour button
// together, as the marking text needs both.
class FontAndColourDialog : public QDialog {
  public:
    FontAndColourDialog(QWidget* owner, const Platform::FontChoice& initial)
        : QDialog(owner), colour_(initial.colour) {
        fonts_ = new QFontDialog(initial.font, this);
        fonts_->setWindowFlags(Qt::Widget);
        fonts_->setOption(QFontDialog::NoButtons, true);
        auto* colourButton = new QPushButton(tr("Colour..."), this);
        swatch_ = new QLabel(this);
        swatch_->setFixedSize(40, 20);
        swatch_->setAutoFillBackground(true);
        showColour();
        connect(colourButton, &QPushButton::clicked, this, [this] {
            const QColor c = QColorDialog::getColor(colour_, this);
            if (c.isValid()) {
                colour_ = c;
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
    Platform::FontChoice choice() const { return {fonts_->currentFont(), colour_}; }

  private:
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
    box.exec();
}

bool QtPlatform::askYesNo(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QColor> QtPlatform::chooseColour(QWidget* owner, const QColor& initial) {
    // Qt's colour dialog always shows its custom colours.
    const QColor c = QColorDialog::getColor(initial, owner);
    if (!c.isValid()) return {};
    return c;
}

std::optional<Platform::FontChoice> QtPlatform::chooseFont(QWidget* owner,
                                                           const FontChoice& initial) {
    FontAndColourDialog dialog(owner, initial);
    if (dialog.exec() != QDialog::Accepted) return {};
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
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPlatform::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace pindle
