#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace pindle {

// The program's own window for its help pages: the installed HTML pages shown and linked to
// one another without a web browser. Addresses outside the help pages go to `openElsewhere`.
class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* owner);
    // Shows the page (a local file) and brings the window up.
    void showPage(const QUrl& page);
    QUrl page() const;
    QTextBrowser* browser() const { return browser_; }

  signals:
    void openElsewhere(const QUrl& url);

  private:
    QTextBrowser* browser_;
};

}  // namespace pindle
