// pindle-batch IN OUT OP...: applies the program's effects to a picture file.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/Operations.h"
#include "picture/ArithmeticError.h"
#include "picture/PictureLimits.h"

namespace {

constexpr int kUsageOrFileError = 2;
constexpr int kEffectFailed = 3;

void printHelp(std::ostream& out) {
    out << "Usage: pindle-batch IN OUT OP...\n"
           "Reads the picture IN, applies each OP in order and writes OUT.\n"
           "IN: BMP, JPEG (.jpg, .jpeg), icon (.ico), metafile (.wmf, .emf) or binary PPM\n"
           "(.ppm, P6, maxval 255), chosen by the name's ending as the program does.\n"
           "OUT: JPEG (.jpg, .jpeg; quality 90), 24-bit BMP (.bmp) or binary PPM (.ppm).\n\n"
           "Operations (numbers are whole, separated by commas, no spaces):\n";
    for (const auto& op : pindle::batch::operations()) {
        std::string usage = op.name;
        if (*op.arguments) usage += std::string(":") + op.arguments;
        out << "  " << usage;
        out << std::string(usage.size() < 34 ? 34 - usage.size() : 1, ' ') << op.summary << "\n";
    }
    out << "\nExit status: 0 done; 2 bad arguments or a file that cannot be read or written;\n"
           "3 an effect failed (its message is printed; OUT is not written).\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        printHelp(std::cout);
        return 0;
    }
    if (args.size() < 3) {
        std::cerr << "pindle-batch: needs IN, OUT and at least one operation\n";
        printHelp(std::cerr);
        return kUsageOrFileError;
    }
    pindle::Picture picture;
    try {
        picture = pindle::batch::readPictureFile(args[0]);
    } catch (const std::exception& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    }
    for (std::size_t i = 2; i < args.size(); ++i) {
        try {
            pindle::batch::applyOperation(args[i], picture);
        } catch (const pindle::batch::UsageError& e) {
            std::cerr << "pindle-batch: " << e.what() << "\n";
            return kUsageOrFileError;
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return kEffectFailed;
        }
    }
    try {
        pindle::batch::writePictureFile(args[1], picture);
    } catch (const std::exception& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    }
    return 0;
}
