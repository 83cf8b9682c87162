#pragma once

namespace pindle {

// Hands memory the program has freed back to the system. The C library keeps freed blocks
// for reuse; after a large picture, its history and its sketch were let go, that is hundreds
// of megabytes the process would otherwise go on holding. Call it after such releases.
void returnFreedMemory();

}  // namespace pindle
