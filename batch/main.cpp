// pindle-batch IN OUT [OP...]: converts a picture file, applying the program's effects on the
// way.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/Operations.h"
#include "picture/ArithmeticError.h"
#include "picture/MemoryReuse.h"
#include "picture/PictureLimits.h"

namespace {

constexpr int kUsageOrFileError = 2;
constexpr int kEffectFailed = 3;

void printHelp(std::ostream& out) {
    out << "Usage: pindle-batch IN OUT [OP...]\n"
           "Reads the picture IN, applies each OP in order and writes OUT; without an OP it\n"
           "converts IN to the format of OUT.\n"
           "IN: BMP, JPEG (.jpg, .jpeg), icon (.ico), metafile (.wmf, .emf), PNG (.png) or\n"
           "binary PPM (.ppm, P6, maxval 255), chosen by the name's ending as the program\n"
           "does; a PNG's transparent parts become white.\n"
           "OUT: JPEG (.jpg, .jpeg; quality 90), 24-bit BMP (.bmp), 24-bit PNG (.png) or\n"
           "binary PPM (.ppm).\n\n"
           "Operations (numbers are whole, separated by commas, no spaces):\n";
    for (const pindle::Effect& effect : pindle::effects()) {
        const std::string usage = pindle::batch::operationUsage(effect);
        out << "  " << usage;
        out << std::string(usage.size() < 34 ? 34 - usage.size() : 1, ' ') << effect.summary
            << "\n";
    }
    out << "\nExit status: 0 done; 2 bad arguments or a file that cannot be read or written;\n"
           "3 an effect failed (its message is printed; OUT is not written).\n"
           "\n"
           "  -h, --help     show this text and exit\n"
           "  -v, --version  show the version and exit\n";
}

}  // namespace

int main(int argc, char** argv) {
    pindle::useHugePageHeap(argv);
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
    if (args.size() < 2) {
        std::cerr << "pindle-batch: needs IN and OUT\n";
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
