#pragma once

namespace pindle {

// Lets the C library keep up to a few hundred megabytes of freed memory for reuse instead of
// handing it back to the system at once. Each whole-picture operation (wave, sketch, zoom)
// makes a new picture; on a large photo, taking fresh pages from the system and faulting them
// in costs more than the operation's own arithmetic. Memory is still handed back where large
// releases happen (returnFreedMemory). Call once, at the start of a program.
void keepFreedMemoryForReuse();

// Starts the program again (same process, same arguments) with the C library asked to back
// its heap with huge pages, where the system offers them: a large photo's tiles are then
// faulted in 2 MB at a time instead of 4 KB, which halves the time of reading a large photo
// and of the first whole-picture operations on it. The setting is taken out of the
// environment again once the program runs, so programs it starts do not inherit it. Returns
// when the program runs with the setting, or when it cannot have it; call first thing in
// main(), before any thread starts.
void useHugePageHeap(char** argv);

}  // namespace pindle
