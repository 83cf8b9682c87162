#pragma once

namespace pindle {

// The programs' memory settings, in one place. Picture tiles come from their own slabs
// (TileAllocator.h), which keep freed tiles for reuse and ask for huge pages; these settings
// cover the other large buffers (a sketch's greys, a reader's rows).

// Lets the C library keep up to a few hundred megabytes of freed memory for reuse instead of
// handing it back to the system at once. Each whole-picture operation (wave, sketch, zoom)
// makes new buffers; on a large photo, taking fresh pages from the system and faulting them
// in costs more than the operation's own arithmetic. Call once, at the start of a program.
void keepFreedMemoryForReuse();

// Hands memory the program has freed back to the system: the tile slabs' free pages and the
// C library's. After a large picture, its history and its sketch were let go, that is
// hundreds of megabytes the process would otherwise go on holding. Call it after such
// releases.
void returnFreedMemory();

}  // namespace pindle
