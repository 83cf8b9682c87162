// The two help pages, shipped as files with the program and opened in the browser.
#include <QDir>
#include <QUrl>

#include "main/HelpPages.h"
#include "main/PindleMain.h"
#include "main/ProgramLanguage.h"
#include "platform/Platform.h"

namespace pindle {

namespace {

QUrl helpPage(const QString& name) {
    return QUrl::fromLocalFile(QDir(helpFolder()).filePath(name));
}

}  // namespace

// The browser is started without waiting; where none can be started nothing happens.
// The pages of the program's language: English ones end in "_en".
void TForm1::Online1Click() {
    platform_.openUrl(helpPage(programLanguage() == Language::English
                                   ? QStringLiteral("index_en.html")
                                   : QStringLiteral("index.html")));
}

void TForm1::Help2Click() {
    platform_.openUrl(helpPage(programLanguage() == Language::English
                                   ? QStringLiteral("faq_en.html")
                                   : QStringLiteral("faq.html")));
}

}  // namespace pindle
