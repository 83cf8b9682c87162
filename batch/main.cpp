// pindle-batch IN OUT [OP...]: converts a picture file, applying the program's effects on the
// way.
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/AnimationJob.h"
#include "batch/BatchFiles.h"
#include "batch/BatchRun.h"
#include "batch/FaceOperations.h"
#include "batch/Operations.h"
#include "batch/ProgressReport.h"
#include "batch/VideoJob.h"
#include "faces/Detector.h"
#include "faces/FaceAdjustments.h"
#include "faces/ModelFolder.h"
#include "files/AnimationWriter.h"
#include "picture/ArithmeticError.h"
#include "picture/MemoryReuse.h"
#include "picture/PictureLimits.h"
#include "session/Recipe.h"
#include "session/Session.h"

namespace {

// Status 2 covers usage errors, files that cannot be read or written, recipe errors and face model
// errors; status 3 means an effect threw while editing.
constexpr int kUsageOrFileError = 2;
constexpr int kEffectFailed = 3;

// The operation list is built from pindle::effects(), so each effect in that table gets a line
// without edits here.
void printHelp(std::ostream& out) {
    out << "Usage: pindle-batch IN OUT [OP...] [--recipe FILE] [--save-recipe FILE [--relative]]\n"
           "       pindle-batch --to OUTDIR [-j N] [--format F] [--recipe FILE] INPUT... [OP...]\n"
           "       pindle-batch --faces IN\n"
           "Reads the picture IN, applies each OP in order and writes OUT; without an OP it\n"
           "converts IN to the format of OUT.\n"
        << pindle::batch::formatsHelp()
        << "\nOperations (numbers are whole, separated by commas, no spaces):\n";
    // Continuation lines are indented 36 columns: two leading spaces plus usages padded to 34, so
    // summaries line up.
    const std::string indent(36, ' ');
    for (const pindle::Effect& effect : pindle::effects()) {
        if (effect.keyedArguments) {
            // Keyed arguments: any subset, the others at their defaults.
            std::string usage = std::string(effect.name) + ":";
            for (const pindle::EffectArgument& a : effect.arguments)
                usage += std::string(usage.back() == ':' ? "" : ",") + a.name + "=" + a.symbol;
            // The range and unchanged value shown are those of the first argument.
            const pindle::EffectArgument& first = effect.arguments.front();
            out << "  " << usage << "\n"
                << indent << effect.summary << ":\n"
                << indent << "any subset, each " << first.symbol << " from " << first.minimum
                << " to " << first.maximum << " (" << first.defaultValue << " unchanged)\n";
            if (effect.extraKeys) {
                // Broken at the first space, so that both halves fit the line.
                const std::string extra = effect.extraKeys;
                const std::size_t space = extra.find(' ');
                out << indent << extra.substr(0, space) << "\n";
                if (space != std::string::npos) out << indent << extra.substr(space + 1) << "\n";
            }
            continue;
        }
        const std::string usage = pindle::batch::operationUsage(effect);
        out << "  " << usage;
        // A usage of 34 characters or more is followed by a single space instead of padding.
        out << std::string(usage.size() < 34 ? 34 - usage.size() : 1, ' ') << effect.summary
            << "\n";
    }
    out << "\nPositions are picture pixels. The ranges of the numbers:\n ";
    // Collects each "symbol min..max" once, in first-seen order, from effects without keyed
    // arguments.
    std::vector<std::string> ranges;
    for (const pindle::Effect& effect : pindle::effects())
        for (const pindle::EffectArgument& a : effect.arguments) {
            if (effect.keyedArguments) continue;
            const std::string range = std::string(a.symbol) + " " + std::to_string(a.minimum) +
                                      ".." + std::to_string(a.maximum);
            if (std::find(ranges.begin(), ranges.end(), range) == ranges.end())
                ranges.push_back(range);
        }
    // column starts at 1 for the space already printed, and an item that would pass column 79
    // starts a new indented line.
    std::size_t column = 1;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::string item = " " + ranges[i] + (i + 1 < ranges.size() ? "," : "");
        if (column + item.size() > 79) {
            out << "\n ";
            column = 1;
        }
        out << item;
        column += item.size();
    }
    out << "\n\n"
           "Recipes (JSON, see pindle-batch(1)):\n"
           "  --recipe FILE       apply the recipe's operations first, then any OP\n"
           "  --save-recipe FILE  write the operations applied as a recipe (after OUT)\n"
           "  --relative          keep the saved recipe's positions and lengths relative to\n"
           "                      the picture's size, to apply it to pictures of other sizes\n"
           "A recipe that cannot be read or applied is refused with exit status 2.\n"
           "\n"
           "Many inputs (see pindle-batch(1)):\n"
           "  --to OUTDIR   every argument naming a file or folder is an input: folders are\n"
           "                walked, sub-folders kept under OUTDIR; files that are no pictures\n"
           "                are skipped. Outputs keep the input's name and format where it is\n"
           "                written, else JPEG; outputs already complete are skipped, so a\n"
           "                second run resumes an interrupted one. Exit status 2 when any\n"
           "                input failed (the others are still done).\n"
           "  -j N          N pictures at once, on N cores in all (default: every core)\n"
           "  --format F    write F (jpeg, png, webp or bmp) whatever the input's format\n"
           "\nExit status: 0 done; 2 bad arguments or a file that cannot be read or written;\n"
           "3 an effect failed (its message is printed; OUT is not written).\n"
           "\n"
           "  --faces IN     print the faces found in IN as JSON and exit: box [x,y,w,h],\n"
           "                 score, roll (degrees), right_eye, left_eye, nose, mouth,\n"
           "                 right_ear, left_ear as [x,y] (right is the person's right)\n"
           "  -h, --help     show this text and exit\n"
           "  -v, --version  show the version and exit\n";
}

// What the command line asks for, once read.
using Step = pindle::batch::Operation;

// The single-input command: IN, OUT, the operations in order and the recipe options.
struct Command {
    std::string in;
    std::string out;
    std::vector<Step> steps;
    std::string recipe;      // --recipe FILE: applied before the operations
    std::string saveRecipe;  // --save-recipe FILE: what was applied, written after OUT
    bool relative = false;   // --relative: the saved recipe in relative units
};

// Reads IN OUT [OP...] [options]; throws UsageError.
Command readCommand(const std::vector<std::string>& args) {
    using pindle::batch::UsageError;
    // The caller has already checked that there are at least two arguments.
    Command command;
    command.in = args[0];
    command.out = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--recipe" || arg == "--save-recipe") {
            // An option at the end with no file name after it is refused.
            if (i + 1 == args.size()) throw UsageError(arg + " needs a file name");
            (arg == "--recipe" ? command.recipe : command.saveRecipe) = args[++i];
        } else if (arg == "--relative") {
            command.relative = true;
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError("unknown option '" + arg + "'");
        } else {
            // Every other word must parse as an operation; parseOperation throws UsageError
            // otherwise.
            command.steps.push_back(pindle::batch::parseOperation(arg));
        }
    }
    // Checked after all arguments are read, so --relative may come before or after --save-recipe.
    if (command.relative && command.saveRecipe.empty())
        throw UsageError("--relative goes with --save-recipe");
    return command;
}

// Text marks are drawn with the fonts of a Qt application: one without a display, made only
// when a recipe has text.
std::unique_ptr<QGuiApplication> fontsFor(const pindle::Recipe& recipe, int& argc, char** argv) {
    // Only a step without an effect whose mark is Text needs fonts.
    const bool text = std::any_of(recipe.steps.begin(), recipe.steps.end(), [](const auto& step) {
        return !step.effect && step.mark.kind == pindle::RecipeMark::Kind::Text;
    });
    // No application is made when no text is drawn or one already exists.
    if (!text || QGuiApplication::instance()) return nullptr;
    // The offscreen platform is only a default; a QT_QPA_PLATFORM set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes on its set-up (no runtime folder, say) are not ours to print: the tool's own
    // messages stay one line each.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Only critical and fatal Qt messages are printed, with the tool's prefix; others are
        // dropped.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::cerr << "pindle-batch: " << text.toStdString() << "\n";
    });
    // QGuiApplication keeps a reference to argc, which is why argc is passed by reference. The
    // caller holds the pointer until the work is done.
    return std::make_unique<QGuiApplication>(argc, argv);
}

// An animation or a video, frame by frame (`run` with the job and the frame progress), with
// a progress bar by frames on a terminal.
int editFrames(
    const Command& command, const pindle::Recipe& recipe,
    const std::function<void(pindle::batch::PictureJob&,
                             const std::function<void(std::int64_t, std::int64_t)>&)>& run) {
    // Refused before any frame is read.
    if (!command.saveRecipe.empty()) {
        std::cerr << "pindle-batch: --save-recipe goes with a still picture, not with frames\n";
        return kUsageOrFileError;
    }
    pindle::batch::Edits edits;
    edits.recipe = recipe;
    edits.recipePlace = command.recipe;
    edits.steps = command.steps;
    std::vector<std::string> notes;
    // Each distinct note is kept once, so a note raised on every frame is printed a single time
    // after the run.
    pindle::batch::PictureJob job(edits, [&](const std::string& text) {
        if (std::find(notes.begin(), notes.end(), text) == notes.end()) notes.push_back(text);
    });
    std::unique_ptr<pindle::batch::ProgressReport> progress;
    const bool terminal = pindle::batch::ProgressReport::isTerminal(stderr);
    // The bar's line is ended before the error is printed, so the message does not share the bar's
    // line.
    auto fail = [&](const char* prefix, const std::exception& e, int status) {
        if (progress) progress->close();
        std::cerr << prefix << e.what() << "\n";
        return status;
    };
    try {
        // The report is made on the first frame callback, once the total is known, and only on a
        // terminal; off a terminal nothing is shown per frame.
        run(job, [&](std::int64_t, std::int64_t total) {
            if (!progress && terminal)
                progress = std::make_unique<pindle::batch::ProgressReport>(stderr, total, "frames",
                                                                           true, false);
            // Each callback counts one finished frame; the frame number passed is not used.
            if (progress) progress->finished({});
        });
    } catch (const pindle::batch::FileError& e) {
        return fail("pindle-batch: ", e, kUsageOrFileError);
    } catch (const pindle::RecipeError& e) {
        return fail("pindle-batch: ", e, kUsageOrFileError);
    } catch (const pindle::faces::ModelError& e) {
        return fail("pindle-batch: ", e, kUsageOrFileError);
    } catch (const std::exception& e) {
        // Any other exception counts as a failed effect, printed without the prefix, with status
        // 3.
        return fail("", e, kEffectFailed);
    }
    if (progress) progress->close();
    // Notes are printed only after the bar's line is closed.
    for (const std::string& note : notes) std::cerr << "pindle-batch: " << note << "\n";
    return 0;
}

// pindle-batch --to OUTDIR [-j N] [--format F] [--recipe FILE] INPUT... [OP...]
int runMany(const std::vector<std::string>& args, int& argc, char** argv) {
    namespace fs = std::filesystem;
    using pindle::batch::UsageError;
    pindle::batch::BatchRunOptions options;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0; one job is used then.
    options.jobs = cores > 0 ? static_cast<int>(cores) : 1;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // Consumes the next argument as the current option's value, advancing i.
            auto value = [&]() -> const std::string& {
                if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
                return args[++i];
            };
            if (arg == "--to") {
                options.outDir = value();
            } else if (arg == "-j" || arg == "--jobs" ||
                       (arg.size() > 2 && arg.rfind("-j", 0) == 0)) {
                const std::string number =
                    arg.size() > 2 && arg[1] == 'j' ? arg.substr(2) : value();
                // At most four digits, so stoi cannot overflow; 0 is refused. "-j12" gives 12,
                // "-j0" and "-jx" are refused.
                if (number.empty() || number.size() > 4 ||
                    number.find_first_not_of("0123456789") != std::string::npos ||
                    std::stoi(number) < 1)
                    throw UsageError("-j needs a whole number of at least 1");
                options.jobs = std::stoi(number);
            } else if (arg == "--format") {
                const std::string& name = value();
                options.format = pindle::batch::outputFormatNamed(name);
                if (!options.format)
                    throw UsageError("--format takes jpeg, png, webp or bmp, not '" + name + "'");
            } else if (arg == "--recipe") {
                options.recipePath = value();
            } else if (arg == "--save-recipe" || arg == "--relative") {
                throw UsageError(arg + " goes with one input and one output, not with --to");
            } else if (!arg.empty() && arg[0] == '-') {
                throw UsageError("unknown option '" + arg + "'");
            } else if (std::error_code error; fs::exists(arg, error)) {
                options.inputs.push_back(arg);
            } else {
                try {
                    options.edits.steps.push_back(pindle::batch::parseOperation(arg));
                } catch (const UsageError&) {
                    // A name that is no operation was most likely meant as an input.
                    if (arg.find(':') == std::string::npos &&
                        arg.find_first_of("./") != std::string::npos)
                        throw UsageError(arg + ": no such file or folder");
                    // Otherwise the operation's own error is kept.
                    throw;
                }
            }
        }
        // Checked only after every argument, so --to and the inputs may come in any order.
        if (options.outDir.empty()) throw UsageError("--to needs a folder");
        if (options.inputs.empty()) throw UsageError("no input file or folder was given");
        if (!options.recipePath.empty()) {
            // The recipe is read inside the try, so an unreadable recipe ends with status 2 before
            // any input is touched.
            options.edits.recipe = pindle::readRecipeFile(options.recipePath);
            options.edits.recipePlace = options.recipePath;
        }
    } catch (const std::exception& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    }
    options.terminal = pindle::batch::ProgressReport::isTerminal(stderr);
    // Held until runBatch returns, so text marks can be drawn on the worker threads.
    const std::unique_ptr<QGuiApplication> fonts = fontsFor(options.edits.recipe, argc, argv);
    return pindle::batch::runBatch(options).exitStatus();
}

}  // namespace

int main(int argc, char** argv) {
    pindle::keepFreedMemoryForReuse();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // --help, --version and --faces are recognised only as the first argument.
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
    // --to anywhere selects the many-input mode, before IN and OUT are required.
    if (std::find(args.begin(), args.end(), "--to") != args.end()) return runMany(args, argc, argv);
    if (args.size() < 2) {
        std::cerr << "pindle-batch: needs IN and OUT\n";
        printHelp(std::cerr);
        return kUsageOrFileError;
    }
    // Everything that can be refused is refused before the picture is read.
    Command command;
    pindle::Recipe recipe;
    try {
        command = readCommand(args);
        if (!command.recipe.empty()) recipe = pindle::readRecipeFile(command.recipe);
    } catch (const std::exception& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    }
    // Made before either frame path or the still path, since all of them may draw the recipe's
    // text.
    const std::unique_ptr<QGuiApplication> fonts = fontsFor(recipe, argc, argv);
    // The animation path is taken only when OUT names an animation format and IN is an animation,
    // and it is checked before the video path.
    if (pindle::files::AnimationFormat format{};
        pindle::files::animationFormatForName(command.out, format) &&
        pindle::batch::isAnimationFile(command.in))
        return editFrames(command, recipe,
                          [&](pindle::batch::PictureJob& job, const auto& onFrame) {
                              pindle::batch::editAnimationFile(
                                  command.in, command.out, job,
                                  [&](int done, int total) { onFrame(done, total); });
                          });
    // Either a video input or a video output name selects the video path.
    if (pindle::batch::isVideoInput(command.in) || pindle::batch::isVideoOutput(command.out)) {
        // A frame on each core, each thread with a session of its own.
        const unsigned cores = std::thread::hardware_concurrency();
        return editFrames(command, recipe,
                          [&](pindle::batch::PictureJob& job, const auto& onFrame) {
                              // Frame threads may raise notes at once; the lock serialises them
                              // into the job, whose note handler collects them into a vector.
                              std::mutex mutex;
                              pindle::batch::editVideoFile(
                                  command.in, command.out, job.edits(),
                                  [&](const std::string& text) {
                                      std::lock_guard<std::mutex> lock(mutex);
                                      job.note(text);
                                  },
                                  cores > 0 ? static_cast<int>(cores) : 1, onFrame);
                          });
    }
    pindle::Picture picture;
    pindle::files::PhotoMetadata metadata;
    try {
        // The metadata read here is written back with the result.
        picture = pindle::batch::readPictureFile(command.in, &metadata);
    } catch (const std::exception& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    }
    // The recipe, then the operations, each as one history step of a session, which applies
    // and records them as the window does.
    pindle::Session session;
    QObject::connect(&session, &pindle::Session::note, [](const QString& text) {
        std::cerr << "pindle-batch: " << text.toStdString() << "\n";
    });
    session.setPicture(std::move(picture));
    session.resetHistory();
    try {
        // The recipe is applied before the command-line operations.
        if (!recipe.steps.empty()) session.applyRecipe(recipe, command.recipe);
        std::vector<pindle::Edit> edits;
        for (const Step& step : command.steps)
            edits.push_back(pindle::Edit::effect(*step.effect, step.arguments));
        if (!edits.empty()) session.apply(edits);
    } catch (const pindle::RecipeError& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    } catch (const pindle::faces::ModelError& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    } catch (const std::exception& e) {
        // An effect's message is printed as it is, and OUT is not written.
        std::cerr << e.what() << "\n";
        return kEffectFailed;
    }
    // The applied steps are taken from the recorder before release, in pixels or, with --relative,
    // relative to the picture's size.
    const pindle::Recipe applied = session.recipeRecorder().recipe(
        command.relative ? pindle::RecipeUnits::Relative : pindle::RecipeUnits::Pixels);
    // Only the result is needed from here on.
    session.release();
    // The picture is taken from the session after release; only the result is used from here on.
    picture = session.picture();
    try {
        // OUT is written before the recipe, so a recipe that cannot be saved still gives status 2
        // with OUT already written.
        pindle::batch::writePictureFile(command.out, picture, metadata);
        if (!command.saveRecipe.empty()) pindle::writeRecipeFile(command.saveRecipe, applied);
    } catch (const std::exception& e) {
        std::cerr << "pindle-batch: " << e.what() << "\n";
        return kUsageOrFileError;
    }
    return 0;
}
