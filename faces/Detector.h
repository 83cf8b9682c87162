#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "faces/Face.h"
#include "picture/Picture.h"

namespace pindle::faces {

// The networks could not be read (missing or damaged files).
class ModelError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file names of the two networks in the model folder.
inline constexpr const char* kBackNetworkFile = "face_detection_back_256x256_barracuda.onnx";
inline constexpr const char* kFrontNetworkFile = "face_detection_front_128x128_barracuda.onnx";

// Finds faces. Keep one: the networks are read on the first detect() and kept for the next.
// Not for use from two threads at once.
class Detector {
  public:
    explicit Detector(std::filesystem::path modelFolder);
    ~Detector();
    Detector(const Detector&) = delete;
    Detector& operator=(const Detector&) = delete;

    // The faces of the picture, best first. Throws ModelError when the networks cannot be
    // read. The same picture always gives the same faces.
    std::vector<Face> detect(const Picture& picture);

    // The face near `guide` in this picture, for following a face from frame to frame: the
    // second pass alone (the 128 network on the square around the guide's box, turned by its
    // eyes), a few milliseconds instead of a whole search. Empty when the network confirms no
    // face there. Throws ModelError as detect() does.
    std::optional<Face> refine(const Picture& picture, const Face& guide);

    // Reads the networks now, if not read yet (detect() does it too).
    void load();
    bool isLoaded() const { return networks_ != nullptr; }

  private:
    struct Networks;
    std::filesystem::path folder_;
    std::unique_ptr<Networks> networks_;
};

}  // namespace pindle::faces
