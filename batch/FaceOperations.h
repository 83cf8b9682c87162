// pindle-batch's face work: `--faces IN` (the faces found, as JSON) and the operation
// `face:eyes=N,nose=N,mouth=N,chin=N,width=N,forehead=N`, the table's "face" effect.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "effects/EffectTable.h"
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

// The face effect's arguments (its six sliders, in the table's order) of "face:KEY=N,...", as
// parseFaceOperation reads them. Throws UsageError.
std::vector<int> keyedArguments(const Effect& effect, const std::string& op);

// The faces as `{"faces":[{"box":[x,y,w,h],"score":S,"roll":DEGREES,"right_eye":[x,y],
// "left_eye":..,"nose":..,"mouth":..,"right_ear":..,"left_ear":..}]}`, one line.
std::string facesJson(const std::vector<faces::Face>& faces);

// The faces of a picture file as facesJson gives them, for `--faces IN`.
std::string facesJsonOfFile(const std::string& path);

}  // namespace pindle::batch
