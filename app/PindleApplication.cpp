#include "app/PindleApplication.h"

#include <QAction>
#include <QWidget>

#include "main/PindleMain.h"
#include "platform/DesktopWindows.h"
#include "tools/Tools_s.h"
#include "workarea/Work_area_s.h"

namespace pindle {

PindleApplication::PindleApplication(Platform& platform) {
    registerProgramResources();
    form1 = std::make_unique<TForm1>(platform, session);
    workArea = new TWork_area(platform, session);
    form1->attachWorkArea(*workArea);
    tools = new TTools(platform, session, form1.get());
    form1->attachPanel(*tools);
    // The main window's keys (Undo, Open, Save, zoom, ...) also work while the focus is in the
    // tool panel, a window of its own: each action with a shortcut serves the panel too.
    for (QAction* action : form1->findChildren<QAction*>())
        if (!action->shortcuts().isEmpty()) tools->addAction(action);

    // The main window's View menu drives the work area's view scale and shows it; a picture
    // opened or pasted is shown whole.
    TForm1* main = form1.get();
    TWork_area* work = workArea;
    QObject::connect(main, &TForm1::fitViewAsked, work, [work] { work->fitView(); });
    QObject::connect(main, &TForm1::actualSizeViewAsked, work, [work] { work->actualSizeView(); });
    QObject::connect(main, &TForm1::viewInAsked, work, [work] { work->zoomViewIn(); });
    QObject::connect(main, &TForm1::viewOutAsked, work, [work] { work->zoomViewOut(); });
    QObject::connect(main, &TForm1::newPictureShown, work, [work] { work->showNewPicture(); });
    work->onViewScaleChanged = [main, work] {
        main->showViewScale(work->viewScale(), work->viewFits());
    };
    work->onViewScaleChanged();
}

PindleApplication::~PindleApplication() = default;

// The main window is shown first (its show handler finds the other windows made): the window
// manager takes the panel as a window of the main window only when the main window is on the
// desktop by the time the panel comes.
void PindleApplication::start() {
    const QRect main(5, 10, 885, 611);
    placeWindow(form1.get(), main);
    form1->show();
    placeWindow(tools, placePanel({629, 90, 241, 506}, main, availableAreaOf(tools)));
    tools->show();
    // The user starts in the main window, not in the panel shown after it.
    form1->activateWindow();
}

}  // namespace pindle
