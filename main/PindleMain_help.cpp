// The two help pages, shipped as files with the program and shown in its own help window.
#include <QDir>
#include <QUrl>

#include "main/HelpPages.h"
#include "main/HelpWindow.h"
#include "main/PindleMain.h"
#include "main/ProgramLanguage.h"
#include "platform/Platform.h"

namespace pindle {

namespace {

QUrl helpPage(const QString& name) {
    return QUrl::fromLocalFile(QDir(helpFolder()).filePath(name));
}

}  // namespace

// The pages of the program's language: English ones end in "_en". No browser is needed: a
// machine without one shows them all the same.
void TForm1::Online1Click() {
    showHelpPage(programLanguage() == Language::English ? QStringLiteral("index_en.html")
                                                        : QStringLiteral("index.html"));
}

void TForm1::Help2Click() {
    showHelpPage(programLanguage() == Language::English ? QStringLiteral("faq_en.html")
                                                        : QStringLiteral("faq.html"));
}

void TForm1::showHelpPage(const QString& name) {
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
        connect(helpWindow_, &HelpWindow::openElsewhere, this,
                [this](const QUrl& url) { platform_.openUrl(url); });
    }
    helpWindow_->showPage(helpPage(name));
}

}  // namespace pindle
