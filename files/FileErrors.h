#pragma once

#include <stdexcept>
#include <string>

namespace pindle::files {

// A picture file that cannot be read or written. what() is the reason, in words the user
// can act on ("The file is truncated", "Cannot write /x/y.jpg: No space left on device").
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An icon file that could not be read or drawn; the Open reports it in its own box.
class IconError : public FileError {
  public:
    using FileError::FileError;
};

// Saving or printing was asked for with no picture (0 x 0) to work on.
class EmptyPictureError : public std::runtime_error {
  public:
    EmptyPictureError();
};

inline constexpr const char* kPleaseInputPictureText = "Please input a picture";
inline constexpr const char* kErrorNoPictureText = "Error, no picture";
inline constexpr const char* kIconFailureCaption = "Program exit";

inline EmptyPictureError::EmptyPictureError() : std::runtime_error(kPleaseInputPictureText) {}

}  // namespace pindle::files
