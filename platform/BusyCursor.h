#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace pindle {

// The wait cursor over the whole program while a long step runs (reading, writing or
// resampling a large picture); the cursor comes back however the step ends. Keep message
// boxes and dialogs outside its scope.
class BusyCursor {
  public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace pindle
