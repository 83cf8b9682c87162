// pindle-video-decoder: demuxes and decodes one video file for the program, in a process of
// its own with limits, since FFmpeg's demuxers and decoders are large C code fed with files
// from anywhere. A crash or a hang here costs the program this one video.
//
//   pindle-video-decoder --memory BYTES --cpu SECONDS   (the video as descriptor 3)
//
// The frames go out as RGB rows, the sound's packets as stored (VideoProtocol.h).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "picture/PictureLimits.h"
#include "video/VideoProtocol.h"

namespace {

using namespace pindle::video::protocol;

// Leaves at once with kBadStartExit and writes nothing to stdout. An unusable argument or limit is
// told apart from a file error, which refuse reports in-band with exit code 0.
[[noreturn]] void badStart() {
    std::_Exit(kBadStartExit);
}

// Writes every byte, looping over short writes. A failed or zero-byte write means the reading end
// has gone, so the process quietly exits 0 with nothing left to report to.
void send(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size);
        if (n <= 0) std::_Exit(0);  // the program is gone
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Sends the value's raw bytes, in the machine's own size and byte order, so the reader must use
// the same layout for each field.
template <typename T>
void put(T value) {
    send(&value, sizeof value);
}

// Reports a failure in the stream itself: a kError byte, a uint32 length, then the text cut to
// kMaxReasonBytes. The process then exits 0, because the reason has already been told.
[[noreturn]] void refuse(const std::string& reason) {
    const std::string text = reason.substr(0, kMaxReasonBytes);
    put<std::uint8_t>(kError);
    put<std::uint32_t>(static_cast<std::uint32_t>(text.size()));
    send(text.data(), text.size());
    std::_Exit(0);
}

// The buffer is zero-filled, so the returned string is terminated even if av_strerror writes
// nothing into it.
std::string errorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Arguments are read in pairs, for example "--memory 1000000000 --cpu 60". A lone trailing
// argument fails the loop test and is skipped, and an unknown flag ends the start. A missing or
// non-numeric value parses to 0 and is caught by the check below.
void setLimits(int argc, char** argv) {
    std::uint64_t memory = 0;
    long cpu = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--memory") == 0)
            memory = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--cpu") == 0)
            cpu = std::strtol(argv[i + 1], nullptr, 10);
        else
            badStart();
    }
    if (memory == 0 || cpu <= 0) badStart();
    const rlimit as{memory, memory};
    // The soft CPU limit is `cpu` seconds and the hard limit two seconds more, so SIGXCPU comes
    // first and the kernel kills the process at the hard limit.
    const rlimit time{static_cast<rlim_t>(cpu), static_cast<rlim_t>(cpu) + 2};
    // Both core limits are 0, so a crash writes no core file.
    const rlimit core{0, 0};
    // The limits are in place before any FFmpeg call, so all demuxing and decoding runs under
    // them.
    if (::setrlimit(RLIMIT_AS, &as) != 0 || ::setrlimit(RLIMIT_CPU, &time) != 0 ||
        ::setrlimit(RLIMIT_CORE, &core) != 0)
        badStart();
}

// The file through descriptor 3: read and seek, nothing else.
int readPacket(void*, std::uint8_t* buffer, int size) {
    // A read of 0 bytes is end of file and is turned into AVERROR_EOF, because avio reads a plain
    // 0 differently. A read failure becomes AVERROR(EIO).
    const ssize_t n = ::read(kVideoDescriptor, buffer, static_cast<std::size_t>(size));
    if (n < 0) return AVERROR(EIO);
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

std::int64_t seekFile(void*, std::int64_t offset, int whence) {
    // AVSEEK_SIZE asks for the file's size without moving. The position is saved, the end is
    // measured, and then the old position is restored.
    if (whence == AVSEEK_SIZE) {
        const off_t at = ::lseek(kVideoDescriptor, 0, SEEK_CUR);
        const off_t end = ::lseek(kVideoDescriptor, 0, SEEK_END);
        ::lseek(kVideoDescriptor, at, SEEK_SET);
        return end;
    }
    // The AVSEEK_FORCE bit is cleared so that lseek gets only SEEK_SET, SEEK_CUR or SEEK_END.
    return ::lseek(kVideoDescriptor, offset, whence & ~AVSEEK_FORCE);
}

int rotationOf(const AVStream* stream) {
    const std::uint8_t* matrix =
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) return 0;
    const double angle = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    if (std::isnan(angle)) return 0;
    // The negated angle is rounded to whole degrees; C++ % keeps the sign, so an angle of -90
    // gives 90 and an angle of 90 gives -90.
    return static_cast<int>(std::lround(-angle)) % 360;
}

}  // namespace

int main(int argc, char** argv) {
    setLimits(argc, argv);
    // Logging is off, so nothing FFmpeg logs reaches stderr.
    av_log_set_level(AV_LOG_QUIET);

    // A 64 KiB buffer from av_malloc, handed to the io context in the next call.
    const int bufferSize = 1 << 16;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
    AVIOContext* io =
        avio_alloc_context(buffer, bufferSize, 0, nullptr, readPacket, nullptr, seekFile);
    AVFormatContext* format = avformat_alloc_context();
    if (io == nullptr || format == nullptr) refuse("not enough memory");
    format->pb = io;
    // AVFMT_FLAG_CUSTOM_IO marks pb as the caller's own, so avformat does not close it itself.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // No file name is given: the whole input is read through readPacket and seekFile.
    int error = avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (error < 0) refuse("not a video file that can be read (" + errorText(error) + ")");
    error = avformat_find_stream_info(format, nullptr);
    if (error < 0) refuse("damaged video file (" + errorText(error) + ")");
    // Picks the best video stream. The sound stream is then sought with that video stream as its
    // related stream.
    const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) refuse("the file has no video stream");
    const int soundIndex =
        av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    AVStream* video = format->streams[videoIndex];
    const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
    if (codec == nullptr)
        refuse(std::string("no decoder for the video's codec (") +
               avcodec_get_name(video->codecpar->codec_id) + ")");
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (decoder == nullptr || avcodec_parameters_to_context(decoder, video->codecpar) < 0)
        refuse("not enough memory");
    // The decoder runs on a single thread.
    decoder->thread_count = 1;
    if ((error = avcodec_open2(decoder, codec, nullptr)) < 0)
        refuse("the video cannot be decoded (" + errorText(error) + ")");
    const int width = video->codecpar->width;
    const int height = video->codecpar->height;
    // The frame size is checked before the RGB buffer below, width × height × 3 bytes, is sized
    // from it.
    if (width <= 0 || height <= 0) refuse("damaged video file: no frame size");
    if (!pindle::pictureSizeAllowed(width, height))
        refuse("frames of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels are too large");

    // The header goes out in a fixed order: magic, frame size, time base, frame rate, frame count,
    // duration, rotation, a sound flag and, only when the flag is 1, the sound's parameters. The
    // reader must read it in the same order.
    send(kMagic, 4);
    put<std::int32_t>(width);
    put<std::int32_t>(height);
    put<std::int32_t>(video->time_base.num);
    put<std::int32_t>(video->time_base.den);
    // Uses avg_frame_rate when its numerator is positive; otherwise it falls back to r_frame_rate.
    const AVRational rate =
        video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    put<std::int32_t>(rate.num);
    put<std::int32_t>(rate.den);
    put<std::int64_t>(video->nb_frames);
    // The duration is in AV_TIME_BASE units, and 0 stands for unknown, which covers the negative
    // AV_NOPTS_VALUE.
    put<std::int64_t>(format->duration > 0 ? format->duration : 0);
    put<std::int32_t>(rotationOf(video));
    put<std::uint8_t>(soundIndex >= 0 ? 1 : 0);
    if (soundIndex >= 0) {
        const AVStream* sound = format->streams[soundIndex];
        const AVCodecParameters* p = sound->codecpar;
        // Extradata that is absent or larger than kMaxExtradataBytes is sent with length 0, so the
        // length field always matches the bytes sent after it.
        const std::uint32_t extra =
            p->extradata_size > 0 &&
                    static_cast<std::uint32_t>(p->extradata_size) <= kMaxExtradataBytes
                ? static_cast<std::uint32_t>(p->extradata_size)
                : 0;
        put<std::int32_t>(p->codec_id);
        put<std::int32_t>(sound->time_base.num);
        put<std::int32_t>(sound->time_base.den);
        put<std::int32_t>(p->sample_rate);
        put<std::int32_t>(p->ch_layout.nb_channels);
        // The mask is sent only for native channel order; any other order sends 0.
        put<std::uint64_t>(p->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? p->ch_layout.u.mask : 0);
        put<std::int32_t>(p->frame_size);
        put<std::int32_t>(p->block_align);
        put<std::int32_t>(p->initial_padding);
        put<std::int32_t>(p->bits_per_coded_sample);
        put<std::int64_t>(p->bit_rate);
        put<std::uint32_t>(extra);
        send(p->extradata, extra);
    }

    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scale = nullptr;
    // One RGB buffer serves every frame: 3 bytes per pixel, rows packed at width × 3. A 1920 ×
    // 1080 video uses 6,220,800 bytes.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    if (frame == nullptr || packet == nullptr) refuse("not enough memory");

    // Drains every frame the decoder has ready. EAGAIN means it needs more packets; EOF means
    // that, after the flush, every frame is out.
    auto sendFrames = [&] {
        for (;;) {
            const int got = avcodec_receive_frame(decoder, frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            if (got < 0) refuse("damaged video file (" + errorText(got) + ")");
            if (frame->width != width || frame->height != height)
                refuse("the frame size changes within the video");
            // sws_getCachedContext keeps the same context while the parameters match and makes a
            // new one if the pixel format changes between frames.
            scale = sws_getCachedContext(
                scale, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                nullptr, nullptr);
            if (scale == nullptr) refuse("the frames' pixel format cannot be converted");
            // The frame's own colour matrix and range; unsaid, HD frames are BT.709.
            const int space = frame->colorspace != AVCOL_SPC_UNSPECIFIED
                                  ? frame->colorspace
                                  : (height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601);
            // The output is BT.709 at full range (1), with brightness 0 and with contrast and
            // saturation at 1 << 16, which is 1.0 in 16.16 fixed point.
            sws_setColorspaceDetails(scale, sws_getCoefficients(space),
                                     frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16);
            std::uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
            int strides[4] = {width * 3, 0, 0, 0};
            sws_scale(scale, frame->data, frame->linesize, 0, height, planes, strides);
            // A frame record: kFrame, the best-effort timestamp, the packet duration, then width ×
            // height × 3 RGB bytes.
            put<std::uint8_t>(kFrame);
            put<std::int64_t>(frame->best_effort_timestamp);
            put<std::int64_t>(frame->pkt_duration);
            send(rgb.data(), rgb.size());
            // Unreferencing lets the next avcodec_receive_frame reuse the same AVFrame.
            av_frame_unref(frame);
        }
    };

    // av_read_frame returns a negative value when reading stops, and only AVERROR_EOF counts as a
    // normal end.
    while ((error = av_read_frame(format, packet)) >= 0) {
        if (packet->stream_index == videoIndex) {
            const int sent = avcodec_send_packet(decoder, packet);
            // EAGAIN and AVERROR_INVALIDDATA are tolerated: the packet is dropped and decoding
            // goes on with the next one.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
                refuse("damaged video file (" + errorText(sent) + ")");
            sendFrames();
        } else if (packet->stream_index == soundIndex && packet->size >= 0 &&
                   static_cast<std::uint32_t>(packet->size) <= kMaxSoundPacketBytes) {
            // Sound packets are passed on undecoded, as stored. A packet whose size is outside 0
            // to kMaxSoundPacketBytes is skipped without a word.
            put<std::uint8_t>(kSound);
            put<std::int64_t>(packet->pts);
            put<std::int64_t>(packet->dts);
            put<std::int64_t>(packet->duration);
            put<std::int32_t>(packet->flags);
            put<std::uint32_t>(static_cast<std::uint32_t>(packet->size));
            send(packet->data, static_cast<std::size_t>(packet->size));
        }
        // Every packet is unreferenced, whichever stream it belongs to, so the same AVPacket can
        // be reused.
        av_packet_unref(packet);
    }
    if (error != AVERROR_EOF) refuse("damaged video file (" + errorText(error) + ")");
    // A null packet puts the decoder into draining mode, so the sendFrames call that follows gets
    // the frames it still holds.
    avcodec_send_packet(decoder, nullptr);
    sendFrames();
    // kEnd marks a complete run. _Exit then ends the process without freeing the FFmpeg objects.
    put<std::uint8_t>(kEnd);
    std::_Exit(0);
}
