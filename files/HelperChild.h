#pragma once

// The helper's side of a helper process (pindle-metafile, pindle-decoder): the limits set
// before a byte of the file is read, the request on standard input, the answer on standard
// output (MetafileProtocol.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/MetafileProtocol.h"

namespace pindle::files::helper {

// Ends the helper with kBadStartExit: it was started wrongly.
[[noreturn]] void badStart();

// Sets the limits given on the command line (--memory BYTES --cpu SECONDS), then reads the
// request's header; false when the request is malformed or its size is 0 or beyond maxSize.
// Ends the helper with badStart when the arguments are wrong.
bool readRequest(int argc, char** argv, std::uint8_t& kind, std::int64_t& maxPixels,
                 std::uint64_t& size, std::uint64_t maxSize);

// Writes to standard output; the helper ends when the program is gone.
void send(const void* data, std::size_t size);
void sendReason(Status status, const std::string& text);

// Answers the exception being handled: too large, out of memory, or its reason (`fallback`
// for what is no std::exception).
void answerFailure(const char* fallback);

}  // namespace pindle::files::helper
