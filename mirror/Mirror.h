// The live mirror without widgets: a camera or a video file played in a loop into one video
// sink, each frame turned into a picture, caricatured by the pipeline and handed to the view;
// frames that come while one is worked on replace each other (at most one frame of delay).
// Snapshot hands the frame to the session; Record keeps what the mirror shows.
#pragma once

#include <QCameraDevice>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QVideoFrame>

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>

#include "mirror/AnimatedWebp.h"
#include "mirror/MirrorPipeline.h"

class QCamera;
class QMediaCaptureSession;
class QMediaDevices;
class QMediaPlayer;
class QVideoSink;

namespace pindle {
class Session;
}

namespace pindle::mirror {

// A clip is at most this long; recording stops by itself there.
inline constexpr std::int64_t kLongestClipMilliseconds = 30'000;

class Mirror : public QObject {
    Q_OBJECT
  public:
    explicit Mirror(std::filesystem::path modelFolder, QObject* parent = nullptr);
    ~Mirror() override;

    // The default camera, or the one given. False, with the message sent, when there is no
    // camera; nothing else changes then.
    bool startCamera();
    bool startCamera(const QCameraDevice& camera);
    // A video file played in a loop. False, with the message sent, when it does not exist.
    bool startFile(const QString& file);
    void stop();
    bool isRunning() const { return running_; }
    QString sourceName() const { return sourceName_; }

    // The frame turned left-right like a mirror (on by default).
    void setMirrored(bool mirrored);
    bool mirrored() const { return mirrored_; }

    MirrorPipeline& pipeline() { return pipeline_; }

    // A frame from the sink (any thread): kept as the next one to work on, replacing a frame
    // still waiting; dropped once the source stopped or went away. The work runs on this
    // object's thread.
    void offer(const QVideoFrame& frame);
    // The same for a frame already turned into a picture (tests and the benchmark).
    void offer(Picture frame);

    // The last frame shown and the frames a second over the last second.
    const QImage& image() const { return image_; }
    double framesPerSecond() const { return rate_; }
    int framesShown() const { return shownCount_; }
    int framesDropped() const { return droppedCount_; }

    // The frame shown becomes the session's picture (one history step, the raw frame as its
    // restore point, the live edits as its recipe). False when no frame was shown yet.
    bool snapshot(Session& session);

    // Recording keeps each frame shown with its time, up to 30 s.
    void startRecording();
    bool isRecording() const { return recording_; }
    // The clip recorded, encoded as it came; nullptr when no frame was shown meanwhile.
    std::unique_ptr<WebpClip> stopRecording();

    // The source went away (a camera unplugged): the message, the last frame stays.
    void lose(const QString& message);

  signals:
    void frameShown();
    void message(const QString& text);
    void rateChanged(double framesPerSecond);
    void recordingFull();
    void sourceStopped();

  private:
    void startSink();
    void workOnWaitingFrame();
    void show(Picture frame, double seconds);

    MirrorPipeline pipeline_;
    bool mirrored_ = true;
    std::atomic<bool> running_ = false;  // read by the media thread
    QString sourceName_;
    QByteArray cameraId_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> capture_;
    std::unique_ptr<QMediaDevices> devices_;

    std::mutex waitingLock_;
    QVideoFrame waitingFrame_;
    Picture waitingPicture_;
    bool waiting_ = false;
    QElapsedTimer clock_;

    QImage image_;
    std::deque<std::int64_t> shownTimes_;
    double rate_ = 0;
    int shownCount_ = 0;
    int droppedCount_ = 0;

    bool recording_ = false;
    std::int64_t recordingStart_ = 0;
    std::unique_ptr<WebpClip> clip_;
};

}  // namespace pindle::mirror
