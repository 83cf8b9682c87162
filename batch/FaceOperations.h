// pindle-batch's face work: `--faces IN` (the faces found, as JSON) and the operation
// `face:eyes=N,nose=N,mouth=N,chin=N,width=N,forehead=N`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "faces/Detector.h"
#include "faces/FaceAdjustments.h"
#include "picture/Picture.h"

namespace pindle::batch {

// Whether `op` is the face operation ("face" or "face:...").
bool isFaceOperation(const std::string& op);

// The sliders of "face:KEY=N,..." (keys eyes, nose, mouth, chin, width, forehead, any subset,
// each at most once, N a whole number from -100 to 100; or preset=NAME with a preset's id,
// which the other keys then adjust). Throws UsageError.
faces::FaceSliders parseFaceOperation(const std::string& op);

// Applies the face operation to every face `detector` finds in the picture, as the window's
// face page does. Without a face the picture stays as it is and a line on `notes` says so.
// Throws UsageError for a bad operation, ModelError when the networks cannot be read,
// ArithmeticError when an effect fails (the picture is unchanged then).
void applyFaceOperation(const std::string& op, Picture& picture, faces::Detector& detector,
                        std::ostream& notes);

// The same with one detector for the whole run, reading the networks beside the program or
// where they are installed.
void applyFaceOperation(const std::string& op, Picture& picture, std::ostream& notes);

// The faces as `{"faces":[{"box":[x,y,w,h],"score":S,"roll":DEGREES,"right_eye":[x,y],
// "left_eye":..,"nose":..,"mouth":..,"right_ear":..,"left_ear":..}]}`, one line.
std::string facesJson(const std::vector<faces::Face>& faces);

// The faces of a picture file as facesJson gives them, for `--faces IN`.
std::string facesJsonOfFile(const std::string& path);

}  // namespace pindle::batch
