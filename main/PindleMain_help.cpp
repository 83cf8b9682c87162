// The two help pages, shipped as files beside the program and opened in the browser.
#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include "main/PindleMain.h"
#include "platform/Platform.h"

namespace pindle {

namespace {

QUrl helpPage(const QString& name) {
    return QUrl::fromLocalFile(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/") + name));
}

}  // namespace

// The browser is started without waiting; where none can be started nothing happens.
void TForm1::Online1Click() {
    platform_.openUrl(helpPage(QStringLiteral("index.html")));
}

void TForm1::Help2Click() {
    platform_.openUrl(helpPage(QStringLiteral("faq.html")));
}

}  // namespace pindle
