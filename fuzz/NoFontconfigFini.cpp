// libemf2svg calls fontconfig's FcFini when it is done with a file's fonts, which tears down
// the process-wide configuration that Qt's font database also holds. The program reads each
// metafile in a helper process of its own, which ends soon after. The fuzz target reads file
// after file in one process: there the call does nothing, and fontconfig's configuration lives
// as long as the process.
extern "C" void FcFini(void) {}
