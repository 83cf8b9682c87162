/*
 * Builds a top-level window filled edge to edge by one QTextBrowser that follows links between
 * pages itself. Clicked addresses that are neither local files nor relative are passed on through
 * openElsewhere, and the title follows each page's document title.
 */
#include "main/HelpWindow.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace pindle {

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // Links between the help pages stay here; any other address is the desktop's to open.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!url.isLocalFile() && !url.isRelative()) {
            // Setting a source from inside the anchorClicked handler stops the browser from
            // following the link itself, so the current page stays shown.
            browser_->setSource(browser_->source());
            emit openElsewhere(url);
        }
    });
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(browser_->documentTitle()); });
    resize(640, 560);
}

void HelpWindow::showPage(const QUrl& page) {
    browser_->setSource(page);
    setWindowTitle(browser_->documentTitle());
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::page() const {
    return browser_->source();
}

}  // namespace pindle
