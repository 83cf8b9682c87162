// Open and Save.
#include "main/PindleMain.h"

namespace pindle {

// TODO(files): show the open dialog and load the chosen file; a picture that loads becomes
// the restore point and restarts the history with the tool panel on its first page. Asks
// first (confirmDiscard) when the picture has unsaved changes; a cancelled or failed Open
// changes nothing.
void TForm1::Open1Click() {}

// TODO(files): show the save dialog and write the picture as JPEG or BMP; then markSaved.
void TForm1::Save1Click() {}

}  // namespace pindle
