#include "main/PindleApplication.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include "main/PindleMain.h"
#include "platform/DesktopWindows.h"
#include "tools/Tools_s.h"
#include "workarea/Work_area_s.h"

// Resources of a static library are registered by hand.
static void registerResources() {
    Q_INIT_RESOURCE(pindle);
}

namespace pindle {

void useProgramFont() {
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

bool useProgramLanguage() {
    if (!qApp) return false;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* loaded = new QTranslator(qApp);
    if (!loaded->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

PindleApplication::PindleApplication(Platform& platform) {
    registerResources();
    form1 = std::make_unique<TForm1>(platform, settings);
    workArea = new TWork_area(platform, settings, *form1);
    form1->attachWorkArea(*workArea);
    tools = new TTools(platform, settings, *workArea, form1.get());
    workArea->attachTools(*tools);
    form1->attachTools(*tools);
}

PindleApplication::~PindleApplication() = default;

// The tool panel is shown first, as it is made; the main window is shown last, so that it
// finds the other windows in place when its show handler runs and is the active window
// when the user starts.
void PindleApplication::start() {
    tools->show();
    placeWindow(tools, {629, 90, 241, 506});
    form1->show();
    placeWindow(form1.get(), {5, 10, 885, 611});
}

}  // namespace pindle
