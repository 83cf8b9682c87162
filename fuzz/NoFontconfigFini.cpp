// libemf2svg calls fontconfig's FcFini at the end of every file, which tears down the
// process-wide configuration that Qt's font database still holds; a later text lookup then
// aborts. The program reads each metafile in a helper process of its own, where that is the
// process's last act. The fuzz target reads file after file in one process: there the call
// does nothing, and fontconfig's configuration lives as long as the process.
extern "C" void FcFini(void) {}
