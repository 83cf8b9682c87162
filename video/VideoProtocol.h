// What the video decoder helper (pindle-video-decoder) tells the program, on its standard
// output. The helper gets the video file as descriptor 3 (read-only) and nothing else.
//
// First the stream's description: "PVID", then
//   int32 width, height; int32 time base num, den; int32 frame rate num, den (0/0: unknown);
//   int64 frames the container announces (0: unknown); int64 duration (microseconds, 0:
//   unknown); int32 rotation in degrees that the file asks players for;
//   uint8 has sound; with sound: int32 codec id, int32 time base num, den, int32 sample rate,
//   int32 channels, uint64 channel mask, int32 frame size, int32 block align, int32 initial
//   padding, int32 bits per coded sample, int64 bit rate, uint32 extradata size, the bytes.
// Then records, each one byte of kind:
//   kFrame:  int64 pts (time base units; the decoder's best guess when the file has none),
//            int64 duration, then height rows of width x 3 bytes (red, green, blue);
//   kSound:  int64 pts, dts, duration (the sound's time base), int32 flags, uint32 size, the
//            bytes of the packet as stored;
//   kEnd:    nothing: every frame was sent;
//   kError:  uint32 length, the reason.
// Numbers are in the machine's own byte order: both ends are the same build.
#pragma once

#include <cstdint>

namespace pindle::video::protocol {

inline constexpr char kMagic[4] = {'P', 'V', 'I', 'D'};
inline constexpr int kVideoDescriptor = 3;

enum Record : std::uint8_t { kFrame = 1, kSound = 2, kEnd = 3, kError = 4 };

inline constexpr std::uint32_t kMaxReasonBytes = 1024;
inline constexpr std::uint32_t kMaxExtradataBytes = 1u << 20;
inline constexpr std::uint32_t kMaxSoundPacketBytes = 16u << 20;

// Exit status of a helper started wrongly.
inline constexpr int kBadStartExit = 64;

}  // namespace pindle::video::protocol
