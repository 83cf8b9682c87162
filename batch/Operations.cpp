/*
 * Turns one command-line operation into an effect of the table and its numbers. parseOperation
 * finds the effect by the text before the first colon. A keyed effect's values go to
 * keyedArguments, while the others are read as comma-separated integers and checked by
 * argumentProblem. operationUsage writes the same forms back from the table.
 */
#include "batch/Operations.h"

#include <charconv>

#include "batch/FaceOperations.h"

namespace pindle::batch {

namespace {

std::vector<int> parseIntegers(const std::string& op, const std::string& text) {
    std::vector<int> values;
    std::size_t pos = 0;
    // Empty text gives no values. Every item must be a whole number, so "1,,2" and "1,2," fail on
    // their empty item.
    while (pos <= text.size() && !text.empty()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        int value = 0;
        const char* first = text.data() + pos;
        const char* last = text.data() + comma;
        auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last || first == last)
            throw UsageError("bad number '" + std::string(first, last) + "' in '" + op + "'");
        values.push_back(value);
        pos = comma + 1;
        // The last item has been read; without this break, pos would step past the end.
        if (comma == text.size()) break;
    }
    return values;
}

}  // namespace

std::string operationUsage(const Effect& effect) {
    if (effect.keyedArguments) return std::string(effect.name) + ":KEY=N,...";
    std::string usage = effect.name;
    for (std::size_t i = 0; i < effect.arguments.size(); ++i) {
        usage += i == 0 ? ':' : ',';
        usage += effect.arguments[i].symbol;
    }
    return usage;
}

Operation parseOperation(const std::string& op) {
    const std::size_t colon = op.find(':');
    const std::string name = op.substr(0, colon);
    const Effect* effect = findEffect(name);
    if (!effect) throw UsageError("unknown operation '" + name + "'");
    // Keyed effects skip the count and range checks below; keyedArguments does its own checking.
    if (effect->keyedArguments) return {effect, keyedArguments(*effect, op)};
    // Only an effect with no arguments refuses a colon. For the others, "name:" reaches
    // argumentProblem with no numbers.
    if (effect->arguments.empty() && colon != std::string::npos)
        throw UsageError("'" + name + "' takes no arguments");
    Operation parsed{effect, {}};
    if (colon != std::string::npos) parsed.arguments = parseIntegers(op, op.substr(colon + 1));
    if (std::optional<std::string> problem = argumentProblem(*effect, parsed.arguments))
        throw UsageError("'" + op + "': " + *problem);
    return parsed;
}

}  // namespace pindle::batch
