// Zoom and print.
#include "main/PindleMain.h"

namespace pindle {

// TODO(files): zoom out by 0.8, then backup.
void TForm1::SpeedButton8Click() {}

// TODO(files): zoom in by 1.25, then backup.
void TForm1::SpeedButton9Click() {}

// TODO(files): the print dialog, then the picture enlarged by a power of two and centred on
// one page.
void TForm1::SpeedButton16Click() {}

}  // namespace pindle
