/*
 * Encodes edited frames and copies sound packets into a new video file through FFmpeg.
 * VideoWriter::Impl does all of the setup in its constructor: it picks the muxer from the file
 * ending, opens an H.264 encoder (VP9 for WebM) at the input's size and time base, describes the
 * copied sound stream, opens the file and writes the header. After that, addFrame converts each
 * RGB picture to the encoder's YUV layout with swscale and encodes it, and addSound rescales each
 * stored packet and writes it unchanged. finish() must come last, once: it drains the encoder,
 * writes the trailer and closes the file. Every FFmpeg failure becomes a VideoError.
 */
#include "video/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace pindle::video {

namespace {

// The dot counts only after the last slash: "Clip.MP4" gives "mp4", while "dir.v/clip" and "clip"
// give an empty string.
std::string lowerEnding(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ending = path.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending;
}

// The buffer starts zeroed, so the text is terminated even if av_strerror writes nothing.
std::string errorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// The muxer of each ending.
const char* muxerFor(const std::string& ending) {
    // An ending not listed here gives null, which both writableVideoName and the constructor treat
    // as an unwritable name.
    if (ending == "mp4" || ending == "m4v") return "mp4";
    if (ending == "mov") return "mov";
    if (ending == "mkv") return "matroska";
    if (ending == "webm") return "webm";
    return nullptr;
}

}  // namespace

bool writableVideoName(const std::string& path) {
    return muxerFor(lowerEnding(path)) != nullptr;
}

class VideoWriter::Impl {
  public:
    // The order of steps matters: the encoder is opened before its parameters are copied to the
    // stream, every stream and its side data exist before the header, and the header comes before
    // any packet.
    Impl(const std::string& path, const VideoInfo& input, const VideoEncoding& encoding)
        : input_(input) {
        // The libraries' own remarks (the encoder's statistics) are not the tool's to print;
        // failures come back as results.
        av_log_set_level(AV_LOG_QUIET);
        const std::string ending = lowerEnding(path);
        const char* muxer = muxerFor(ending);
        if (muxer == nullptr) throw VideoError("videos are written as .mp4, .mov, .mkv or .webm");
        // The container is chosen by muxer name rather than guessed from the path, so "m4v" maps
        // to mp4.
        check(avformat_alloc_output_context2(&out_, nullptr, muxer, path.c_str()));
        const bool webm = ending == "webm";

        // The frames: H.264 (VP9 in WebM), at the input's size and in its time base.
        const AVCodec* codec = avcodec_find_encoder_by_name(webm ? "libvpx-vp9" : "libx264");
        if (codec == nullptr)
            throw VideoError(std::string("no ") + (webm ? "VP9" : "H.264") + " encoder installed");
        encoder_ = avcodec_alloc_context3(codec);
        if (encoder_ == nullptr) throw std::bad_alloc();
        encoder_->width = input.width;
        encoder_->height = input.height;
        // 4:2:0 needs even sizes in H.264; an odd size keeps every chroma sample.
        const bool odd = (input.width % 2) != 0 || (input.height % 2) != 0;
        // For example, a 1281×720 input written as .mp4 gets yuv444p, while the same input written
        // as .webm still gets yuv420p.
        encoder_->pix_fmt = odd && !webm ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
        // The encoder uses the input's time base, so the reader's pts values reach it unchanged.
        encoder_->time_base = {input.timeBase.num, input.timeBase.den};
        if (input.frameRate.num > 0 && input.frameRate.den > 0)
            encoder_->framerate = {input.frameRate.num, input.frameRate.den};
        encoder_->thread_count = std::max(1, encoding.threads);
        encoder_->color_range = AVCOL_RANGE_MPEG;
        encoder_->colorspace = AVCOL_SPC_BT709;
        encoder_->color_primaries = AVCOL_PRI_BT709;
        encoder_->color_trc = AVCOL_TRC_BT709;
        // Containers that want codec headers once, in the stream description, get them from the
        // encoder through this flag.
        if (out_->oformat->flags & AVFMT_GLOBALHEADER)
            encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        // For VP9 the settings are the realtime deadline, the fastest cpu-used level and row
        // threading, with crf 32; a zero bit rate lets libvpx use constant-quality mode.
        if (webm) {
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "row-mt", "1", 0);
            av_dict_set(&options, "crf", "32", 0);
            encoder_->bit_rate = 0;
        } else {
            av_dict_set(&options, "preset", "veryfast", 0);
            av_dict_set(&options, "crf", "20", 0);
        }
        // The dictionary is freed before the result is checked, so it is not leaked when opening
        // fails.
        const int opened = avcodec_open2(encoder_, codec, &options);
        av_dict_free(&options);
        check(opened);
        video_ = avformat_new_stream(out_, nullptr);
        if (video_ == nullptr) throw std::bad_alloc();
        // The parameters are copied after the encoder is opened, so they include the extradata it
        // made.
        check(avcodec_parameters_from_context(video_->codecpar, encoder_));
        // Writing the header may change the stream's time base, which is why packets are rescaled
        // to video_->time_base afterwards.
        video_->time_base = encoder_->time_base;
        // The rotation goes into a display-matrix side data on the stream, which must exist before
        // the header is written.
        if (input.rotation != 0) {
            // The frames are kept as stored; players turn them as the input asked.
            auto* matrix = reinterpret_cast<std::int32_t*>(av_stream_new_side_data(
                video_, AV_PKT_DATA_DISPLAYMATRIX, sizeof(std::int32_t) * 9));
            if (matrix != nullptr) av_display_rotation_set(matrix, -input.rotation);
        }

        // The sound, copied as stored when the container can hold its codec.
        if (input.hasSound) {
            const SoundStream& s = input.sound;
            const auto id = static_cast<AVCodecID>(s.codecId);
            // avformat_query_codec gives 1 only when the muxer is sure it can store the codec; 0
            // or a negative "unknown" both refuse.
            if (avformat_query_codec(out_->oformat, id, FF_COMPLIANCE_NORMAL) != 1)
                throw VideoError(std::string("the sound (") + avcodec_get_name(id) +
                                 ") cannot be copied into a ." + ending +
                                 " file; write .mkv or the input's own type");
            sound_ = avformat_new_stream(out_, nullptr);
            if (sound_ == nullptr) throw std::bad_alloc();
            AVCodecParameters* p = sound_->codecpar;
            p->codec_type = AVMEDIA_TYPE_AUDIO;
            p->codec_id = id;
            p->sample_rate = s.sampleRate;
            // Without a channel mask, the default layout for the channel count is used, with at
            // least one channel.
            if (s.channelMask != 0)
                av_channel_layout_from_mask(&p->ch_layout, s.channelMask);
            else
                av_channel_layout_default(&p->ch_layout, std::max(1, s.channels));
            p->frame_size = s.frameSize;
            p->block_align = s.blockAlign;
            p->initial_padding = s.initialPadding;
            p->bits_per_coded_sample = s.bitsPerCodedSample;
            p->bit_rate = s.bitRate;
            // FFmpeg expects zeroed padding past the end of extradata, so the block is allocated
            // larger and cleared.
            if (!s.extradata.empty()) {
                p->extradata = static_cast<std::uint8_t*>(
                    av_mallocz(s.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
                if (p->extradata == nullptr) throw std::bad_alloc();
                std::copy(s.extradata.begin(), s.extradata.end(), p->extradata);
                p->extradata_size = static_cast<int>(s.extradata.size());
            }
            // The input's sound time base is only a request; addSound rescales to whatever the
            // muxer keeps.
            sound_->time_base = {s.timeBase.num, s.timeBase.den};
        }

        // The file is opened only after every stream is described, so failures up to this point
        // leave no file behind.
        check(avio_open(&out_->pb, path.c_str(), AVIO_FLAG_WRITE));
        check(avformat_write_header(out_, nullptr));
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (frame_ == nullptr || packet_ == nullptr) throw std::bad_alloc();
        frame_->format = encoder_->pix_fmt;
        frame_->width = input.width;
        frame_->height = input.height;
        // One frame buffer is allocated here and reused for every frame.
        check(av_frame_get_buffer(frame_, 0));
        scale_ =
            sws_getContext(input.width, input.height, AV_PIX_FMT_RGB24, input.width, input.height,
                           encoder_->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                           nullptr, nullptr, nullptr);
        if (scale_ == nullptr) throw VideoError("the frames cannot be converted for the encoder");
        // The conversion uses BT.709 in both directions: full-range RGB in (1), limited-range YUV
        // out (0, matching AVCOL_RANGE_MPEG), with brightness 0 and neutral 16.16 contrast and
        // saturation.
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scale_, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
        // Room for one whole frame of RGB, e.g. 1920×1080×3 = 6,220,800 bytes.
        rgb_.resize(static_cast<std::size_t>(input.width) * input.height * 3);
    }

    // Frees whatever the constructor got to, in any order it stopped. avio_closep leaves pb null
    // after finish, so the file is never closed twice.
    ~Impl() {
        sws_freeContext(scale_);
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&encoder_);
        if (out_ != nullptr) {
            if (out_->pb != nullptr) avio_closep(&out_->pb);
            avformat_free_context(out_);
        }
    }

    // Rejects a picture whose size differs from the input's, packs its rows tightly into rgb_,
    // converts that into frame_, and sends it to the encoder.
    void addFrame(const Picture& picture, std::int64_t pts, std::int64_t duration) {
        if (picture.width() != input_.width || picture.height() != input_.height)
            throw VideoError("an edit changed the frame's size; a video keeps one size");
        const int w = input_.width;
        for (int y = 0; y < input_.height; ++y)
            picture.readRow(y, 0, w, rgb_.data() + static_cast<std::size_t>(y) * w * 3);
        // The encoder may still hold a reference to the buffer from the previous frame; this gives
        // frame_ a private buffer before it is overwritten.
        check(av_frame_make_writable(frame_));
        const std::uint8_t* planes[1] = {rgb_.data()};
        const int strides[1] = {w * 3};
        sws_scale(scale_, planes, strides, 0, input_.height, frame_->data, frame_->linesize);
        frame_->pts = pts;
        frame_->pkt_duration = duration;
        // The encoder gives packets without durations and in another order: the last frame
        // keeps its time only when its packet says how long it shows.
        if (duration > 0) durations_[pts] = duration;
        encode(frame_);
    }

    // Without a sound stream the packet is dropped. Otherwise its bytes, times and flags are
    // copied into a new packet.
    void addSound(const VideoRecord& record) {
        if (sound_ == nullptr) return;
        AVPacket* packet = av_packet_alloc();
        if (packet == nullptr || av_new_packet(packet, static_cast<int>(record.data.size())) < 0) {
            av_packet_free(&packet);
            throw std::bad_alloc();
        }
        std::copy(record.data.begin(), record.data.end(), packet->data);
        packet->pts = record.pts;
        packet->dts = record.dts;
        packet->duration = record.duration;
        packet->flags = record.flags;
        packet->stream_index = sound_->index;
        // Times go from the input's sound time base to the one the muxer kept.
        av_packet_rescale_ts(packet, {input_.sound.timeBase.num, input_.sound.timeBase.den},
                             sound_->time_base);
        const int written = av_interleaved_write_frame(out_, packet);
        // The packet is freed before the result is checked, so a failed write does not leak it.
        av_packet_free(&packet);
        check(written);
    }

    // A null frame tells the encoder to flush; the trailer and the close are both checked, so a
    // late write failure still throws.
    void finish() {
        encode(nullptr);
        check(av_write_trailer(out_));
        check(avio_closep(&out_->pb));
    }

  private:
    // Sends one frame (or null to flush), then collects packets until the encoder wants more input
    // (EAGAIN) or has nothing left (EOF).
    void encode(const AVFrame* frame) {
        check(avcodec_send_frame(encoder_, frame));
        for (;;) {
            const int got = avcodec_receive_packet(encoder_, packet_);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            check(got);
            packet_->stream_index = video_->index;
            // Example: a frame with pts 3000 and duration 1000 leaves 3000→1000 in the map. When
            // the packet with pts 3000 comes out with no duration, it gets 1000, and the entry is
            // removed.
            if (const auto known = durations_.find(packet_->pts); known != durations_.end()) {
                if (packet_->duration <= 0) packet_->duration = known->second;
                durations_.erase(known);
            }
            av_packet_rescale_ts(packet_, encoder_->time_base, video_->time_base);
            check(av_interleaved_write_frame(out_, packet_));
        }
    }

    // FFmpeg reports failures as negative codes, which become a VideoError with FFmpeg's text.
    static void check(int result) {
        if (result < 0) throw VideoError(errorText(result));
    }

    VideoInfo input_;
    AVFormatContext* out_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* video_ = nullptr;
    AVStream* sound_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scale_ = nullptr;
    std::vector<std::uint8_t> rgb_;
    std::map<std::int64_t, std::int64_t> durations_;  // by pts, until the frame's packet comes
};

// Every VideoWriter call forwards to its Impl, which owns all the FFmpeg objects.
VideoWriter::VideoWriter(const std::string& path, const VideoInfo& input,
                         const VideoEncoding& encoding)
    : impl_(std::make_unique<Impl>(path, input, encoding)) {}

VideoWriter::~VideoWriter() = default;

void VideoWriter::addFrame(const Picture& frame, std::int64_t pts, std::int64_t duration) {
    impl_->addFrame(frame, pts, duration);
}

void VideoWriter::addSound(const VideoRecord& packet) {
    impl_->addSound(packet);
}

void VideoWriter::finish() {
    impl_->finish();
}

}  // namespace pindle::video
