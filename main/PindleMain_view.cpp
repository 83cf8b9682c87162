// Zoom and print.
#include <QPrinter>

#include "files/FileErrors.h"
#include "files/PicturePrint.h"
#include "filters/Zoom.h"
#include "main/PindleMain.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"
#include "platform/Platform.h"

namespace pindle {

// Each zoom step is an edit of its own: pushed, so Undo brings back the picture before it. The
// new picture is made in full before it replaces the one shown; a size beyond the limit is
// refused before anything is allocated, so a failed zoom leaves picture and history as they
// were. An empty picture has nothing to zoom and pushes nothing.
void TForm1::zoompic(ext xfactor, ext yfactor) {
    if (session_.picture().isEmpty()) return;
    const Effect& step = *findEffect(xfactor < 1 && yfactor < 1 ? "zoomout" : "zoomin");
    BusyCursor busy;
    session_.apply(Edit::effect(step, {}));
}

void TForm1::SpeedButton8Click() {
    zoompic(kZoomOutFactor, kZoomOutFactor);
}

void TForm1::SpeedButton9Click() {
    zoompic(kZoomInFactor, kZoomInFactor);
}

// One page: the picture doubled until one side reaches half the printable page, centred.
// The printer chosen in the dialog is kept for the next print.
void TForm1::SpeedButton16Click() {
    const Picture picture = session_.picture();
    if (refuseEmptyPicture(picture)) return;
    if (!printer_) printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!platform_.choosePrinter(this, *printer_)) return;
    BusyCursor busy;
    files::printPicture(picture, *printer_);
}

}  // namespace pindle
