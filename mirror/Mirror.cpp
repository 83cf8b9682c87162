/*
 * Runs a live source (a camera, or a video file played in a loop) into one video sink and shows
 * each frame through the pipeline. The sink calls offer on the media thread; offer keeps a single
 * waiting frame under waitingLock_ and queues workOnWaitingFrame only when none was waiting, so at
 * most one queued call is pending however fast frames come. workOnWaitingFrame then runs on this
 * object's thread, turns the frame into a picture and passes it to show, which runs the pipeline
 * and updates the image, the rate and any recording. Every start goes through startSink, whose
 * stop first tears down the previous source; lose only halts the source and keeps what was shown.
 */
#include "mirror/Mirror.h"

#include <QCamera>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include <exception>
#include <utility>

#include "mirror/FrameConversion.h"
#include "session/Session.h"

namespace pindle::mirror {

// The clock runs from construction and is never restarted, so the seconds passed to the pipeline
// keep growing across sources.
Mirror::Mirror(std::filesystem::path modelFolder, QObject* parent)
    : QObject(parent), pipeline_(std::move(modelFolder)) {
    clock_.start();
}

Mirror::~Mirror() {
    stop();
}

// Calling stop first removes the old source's objects and its waiting frame before the new sink
// exists. The pipeline restart drops the faces followed in the old source and the effects placed
// on them.
void Mirror::startSink() {
    stop();
    sink_ = std::make_unique<QVideoSink>();
    // Straight from the media thread: the frame only replaces the one waiting.
    connect(
        sink_.get(), &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& frame) { offer(frame); }, Qt::DirectConnection);
    running_ = true;
    pipeline_.restart();
}

bool Mirror::startCamera() {
    const QCameraDevice camera = QMediaDevices::defaultVideoInput();
    if (camera.isNull()) {
        emit message(
            tr("No camera found: Qt Multimedia lists no video input on this computer "
               "(looked for cameras such as /dev/video*)."));
        return false;
    }
    return startCamera(camera);
}

// startSink comes before the capture session is built, because the session is given the new sink
// and the old camera must already be gone.
bool Mirror::startCamera(const QCameraDevice& device) {
    if (device.isNull()) {
        emit message(
            tr("No camera found: Qt Multimedia lists no video input on this computer "
               "(looked for cameras such as /dev/video*)."));
        return false;
    }
    startSink();
    camera_ = std::make_unique<QCamera>(device);
    capture_ = std::make_unique<QMediaCaptureSession>();
    capture_->setCamera(camera_.get());
    capture_->setVideoSink(sink_.get());
    cameraId_ = device.id();
    sourceName_ = device.description();
    // A camera unplugged disappears from the list of video inputs.
    devices_ = std::make_unique<QMediaDevices>();
    // Only the absence of the remembered camera id counts as losing the camera; any other change
    // to the list is ignored.
    connect(devices_.get(), &QMediaDevices::videoInputsChanged, this, [this] {
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            if (d.id() == cameraId_) return;
        lose(tr("The camera %1 went away; the last frame stays.").arg(sourceName_));
    });
    connect(camera_.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error error, const QString& text) {
                if (error != QCamera::NoError)
                    lose(tr("The camera %1 stopped: %2").arg(sourceName_, text));
            });
    camera_->start();
    return true;
}

// The file is checked before startSink, so a missing file leaves the current source running.
bool Mirror::startFile(const QString& file) {
    if (!QFileInfo(file).isFile()) {
        emit message(tr("No video file %1.").arg(file));
        return false;
    }
    startSink();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setVideoOutput(sink_.get());
    player_->setLoops(QMediaPlayer::Infinite);
    player_->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    sourceName_ = QFileInfo(file).fileName();
    connect(player_.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error != QMediaPlayer::NoError)
                    lose(tr("The video %1 cannot be played: %2").arg(sourceName_, text));
            });
    player_->play();
    return true;
}

// The earlier running state decides the signal: stopping when idle, or after lose already cleared
// running_, emits no sourceStopped.
void Mirror::stop() {
    const bool was = running_;
    running_ = false;
    if (player_) player_->stop();
    if (camera_) camera_->stop();
    // The device watcher and the capture session go before the camera, player and sink they watch
    // or refer to.
    devices_.reset();
    capture_.reset();
    camera_.reset();
    player_.reset();
    sink_.reset();
    {
        // With waiting_ cleared, a workOnWaitingFrame call that is already queued finds nothing
        // and returns.
        std::lock_guard lock(waitingLock_);
        waitingFrame_ = QVideoFrame();
        waitingPicture_ = Picture();
        waiting_ = false;
    }
    if (was) emit sourceStopped();
}

// The Qt objects and image_ stay. With running_ false, offer drops new sink frames and
// workOnWaitingFrame drops a video frame it has already taken.
void Mirror::lose(const QString& text) {
    // The source is gone; what was shown stays, the mirror waits for the user.
    running_ = false;
    if (player_) player_->stop();
    if (camera_) camera_->stop();
    {
        std::lock_guard lock(waitingLock_);
        waitingFrame_ = QVideoFrame();
        waiting_ = false;
    }
    emit message(text);
}

// A left-right turn moves every frame position, so all placed effects are cleared, and the tracker
// restarts because the faces change sides.
void Mirror::setMirrored(bool mirrored) {
    if (mirrored == mirrored_) return;
    mirrored_ = mirrored;
    // Places on the frame change sides: what was placed starts again.
    pipeline_.settings().placed.clear();
    pipeline_.restart();
}

// Runs on the media thread, which is why running_ is atomic. Each frame that replaces one still
// waiting counts as dropped. For example, three frames arriving before the work runs queue one
// call and add two to droppedCount_.
void Mirror::offer(const QVideoFrame& frame) {
    if (!frame.isValid() || !running_) return;
    bool schedule = false;
    {
        std::lock_guard lock(waitingLock_);
        if (waiting_) ++droppedCount_;
        schedule = !waiting_;
        waitingFrame_ = frame;
        waitingPicture_ = Picture();
        waiting_ = true;
    }
    // The call is queued outside the lock; it runs later on this object's thread.
    if (schedule)
        QMetaObject::invokeMethod(this, &Mirror::workOnWaitingFrame, Qt::QueuedConnection);
}

// Unlike the video-frame overload, this one does not check running_, so pictures can be fed
// without any source. Clearing waitingFrame_ makes the worker take the picture path.
void Mirror::offer(Picture frame) {
    bool schedule = false;
    {
        std::lock_guard lock(waitingLock_);
        if (waiting_) ++droppedCount_;
        schedule = !waiting_;
        waitingFrame_ = QVideoFrame();
        waitingPicture_ = std::move(frame);
        waiting_ = true;
    }
    if (schedule)
        QMetaObject::invokeMethod(this, &Mirror::workOnWaitingFrame, Qt::QueuedConnection);
}

// The waiting frame is moved out under the lock, so a frame that comes during the work becomes the
// next waiting one.
void Mirror::workOnWaitingFrame() {
    QVideoFrame frame;
    Picture picture;
    {
        std::lock_guard lock(waitingLock_);
        if (!waiting_) return;
        frame = std::move(waitingFrame_);
        picture = std::move(waitingPicture_);
        waitingFrame_ = QVideoFrame();
        waitingPicture_ = Picture();
        waiting_ = false;
    }
    const double seconds = clock_.nsecsElapsed() / 1e9;
    // Only video frames are dropped once the source has stopped; offered pictures are still shown.
    if (frame.isValid() && !running_) return;  // the source stopped meanwhile
    // Video frames are turned during conversion. An offered picture is turned by a round trip
    // through an RGB888 image.
    if (frame.isValid())
        picture = pictureFromVideoFrame(frame, mirrored_);
    else if (mirrored_ && !picture.isEmpty())
        picture = pictureFromImage(imageFromPicture(picture), true);
    if (picture.isEmpty()) return;
    show(std::move(picture), seconds);
}

void Mirror::show(Picture frame, double seconds) {
    try {
        pipeline_.process(std::move(frame), seconds);
    } catch (const std::exception& e) {
        // A frame the effects refuse is skipped; the last good one stays.
        return;
    }
    image_ = imageFromPicture(pipeline_.shown());
    ++shownCount_;
    // Times are kept in milliseconds. The window keeps at least two times and drops front times
    // more than 1000 ms older than the newest. For example, with times 0, 400, 800 and 1200, the 0
    // is dropped; then 3 intervals over 800 ms give 3.75 frames per second.
    const auto now = static_cast<std::int64_t>(seconds * 1000);
    shownTimes_.push_back(now);
    while (shownTimes_.size() > 2 && now - shownTimes_.front() > 1000) shownTimes_.pop_front();
    const double span = static_cast<double>(shownTimes_.back() - shownTimes_.front());
    // With a single time the span is 0, so the rate is 0.
    const double rate = span > 0 ? (shownTimes_.size() - 1) * 1000.0 / span : 0;
    // The signal is emitted only when the rate changes.
    if (rate != rate_) {
        rate_ = rate;
        emit rateChanged(rate_);
    }
    if (recording_) {
        // The clip is made on the first frame shown after startRecording, so clip times start at
        // 0, and stopRecording returns null when no frame came.
        if (!clip_) {
            clip_ = std::make_unique<WebpClip>();
            recordingStart_ = now;
        }
        try {
            clip_->add(pipeline_.shown(), now - recordingStart_);
        } catch (const std::exception& e) {
            // The clip so far is kept; recording ends with the reason.
            recording_ = false;
            emit message(tr("Recording stopped: %1").arg(QString::fromStdString(e.what())));
            emit recordingFull();
        }
        // The limit is tested after the frame is added, so the frame that reaches 30000 ms is
        // still in the clip.
        if (recording_ && now - recordingStart_ >= kLongestClipMilliseconds) {
            recording_ = false;
            emit recordingFull();
        }
    }
    emit frameShown();
}

// The session gets the frame as it came, already turned when mirrored, together with the edits
// that made the shown frame, not the shown pixels.
bool Mirror::snapshot(Session& session) {
    if (pipeline_.raw().isEmpty()) return false;
    session.takeSnapshot(pipeline_.raw(), pipeline_.edits());
    return true;
}

void Mirror::startRecording() {
    // Any clip not taken by stopRecording is dropped here.
    clip_.reset();
    recording_ = true;
}

// Moving the clip out leaves clip_ null, so the next recording starts a fresh clip.
std::unique_ptr<WebpClip> Mirror::stopRecording() {
    recording_ = false;
    return std::move(clip_);
}

}  // namespace pindle::mirror
