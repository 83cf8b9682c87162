// pindle-batch IN OUT [OP...]: converts a picture file, applying the program's effects on the
// way.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/FaceOperations.h"
#include "batch/Operations.h"
#include "faces/Detector.h"
#include "picture/ArithmeticError.h"
#include "picture/MemoryReuse.h"
#include "picture/PictureLimits.h"

namespace {

constexpr int kUsageOrFileError = 2;
constexpr int kEffectFailed = 3;

void printHelp(std::ostream& out) {
    out << "Usage: pindle-batch IN OUT [OP...]\n"
           "       pindle-batch --faces IN\n"
           "Reads the picture IN, applies each OP in order and writes OUT; without an OP it\n"
           "converts IN to the format of OUT.\n"
           "IN: BMP, JPEG, PNG, GIF (first frame), WebP, TIFF (first page), HEIF/HEIC, AVIF,\n"
           "icon, chosen by the file's content; metafiles (.wmf, .emf) and binary PPM (.ppm,\n"
           "P6, maxval 255) by the name's ending. Photos are turned upright and converted to\n"
           "sRGB; transparent parts become white.\n"
           "OUT: JPEG (.jpg, .jpeg; quality 90), 24-bit BMP (.bmp), 24-bit PNG (.png),\n"
           "lossless WebP (.webp) or binary PPM (.ppm), by the name's ending. JPEG and WebP\n"
           "keep a photo's EXIF and XMP.\n\n"
           "Operations (numbers are whole, separated by commas, no spaces):\n";
    for (const auto& op : pindle::batch::operations()) {
        std::string usage = op.name;
        if (*op.arguments) usage += std::string(":") + op.arguments;
        out << "  " << usage;
        out << std::string(usage.size() < 34 ? 34 - usage.size() : 1, ' ') << op.summary << "\n";
    }
    out << "  face:eyes=N,nose=N,mouth=N,chin=N,width=N,forehead=N\n"
           "                                    the face caricature on every face found: any\n"
           "                                    subset, each N from -100 to 100 (0 unchanged);\n"
           "                                    preset=big-eyes|big-nose|small-face|caricature\n"
           "                                    starts from a preset; no face: unchanged\n";
    out << "\nExit status: 0 done; 2 bad arguments or a file that cannot be read or written;\n"
           "3 an effect failed (its message is printed; OUT is not written).\n"
           "\n"
           "  --faces IN     print the faces found in IN as JSON and exit: box [x,y,w,h],\n"
           "                 score, roll (degrees), right_eye, left_eye, nose, mouth,\n"
           "                 right_ear, left_ear as [x,y] (right is the person's right)\n"
           "  -h, --help     show this text and exit\n"
           "  -v, --version  show the version and exit\n";
}

}  // namespace

int main(int argc, char** argv) {
    pindle::keepFreedMemoryForReuse();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        printHelp(std::cout);
        return 0;
    }
    if (!args.empty() && (args[0] == "--version" || args[0] == "-v")) {
        std::cout << "pindle-batch " PINDLE_VERSION "\n";
        return 0;
    }
    if (!args.empty() && args[0] == "--faces") {
        if (args.size() != 2) {
            std::cerr << "pindle-batch: --faces needs one file\n";
            return kUsageOrFileError;
        }
        try {
            std::cout << pindle::batch::facesJsonOfFile(args[1]) << "\n";
        } catch (const std::exception& e) {
            std::cerr << "pindle-batch: " << e.what() << "\n";
            return kUsageOrFileError;
        }
        return 0;
    }
    if (args.size() < 2) {
        std::cerr << "pindle-batch: needs IN and OUT\n";
        printHelp(std::cerr);
        return kUsageOrFileError;
    }
    pindle::Picture picture;
    pindle::files::PhotoMetadata metadata;
    try {
        picture = pindle::batch::readPictureFile(args[0], &metadata);
    } catch (const std::exception& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    }
    for (std::size_t i = 2; i < args.size(); ++i) {
        try {
            if (pindle::batch::isFaceOperation(args[i]))
                pindle::batch::applyFaceOperation(args[i], picture, std::cerr);
            else
                pindle::batch::applyOperation(args[i], picture);
        } catch (const pindle::batch::UsageError& e) {
            std::cerr << "pindle-batch: " << e.what() << "\n";
            return kUsageOrFileError;
        } catch (const pindle::faces::ModelError& e) {
            std::cerr << "pindle-batch: " << e.what() << "\n";
            return kUsageOrFileError;
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return kEffectFailed;
        }
    }
    try {
        pindle::batch::writePictureFile(args[1], picture, metadata);
    } catch (const std::exception& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    }
    return 0;
}
