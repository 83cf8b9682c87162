#pragma once

namespace pindle {

// Lets the C library keep up to a few hundred megabytes of freed memory for reuse instead of
// handing it back to the system at once. Each whole-picture operation (wave, sketch, zoom)
// makes a new picture; on a large photo, taking fresh pages from the system and faulting them
// in costs more than the operation's own arithmetic. Memory is still handed back where large
// releases happen (returnFreedMemory). Call once, at the start of a program.
void keepFreedMemoryForReuse();

}  // namespace pindle
