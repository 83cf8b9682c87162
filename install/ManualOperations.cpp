// Prints the manual's entries for the operations with positional numbers, one per effect of
// the table in its order, as troff for pindle-batch(1). The build puts them in place of the
// marker line in pindle-batch.1.in, so a new effect is in the manual without writing it there.
#include <cctype>
#include <fstream>
#include <iostream>
#include <string>

#include "effects/EffectTable.h"

namespace {

// A hyphen as troff prints it in a name or option.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The summary as a sentence, with the argument symbols in italics.
std::string sentence(const pindle::Effect& effect) {
    std::string text = effect.summary;
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool symbol = false;
        if (i == 0 || !isWordCharacter(text[i - 1])) {
            for (const pindle::EffectArgument& a : effect.arguments) {
                const std::string s = a.symbol;
                const std::size_t end = i + s.size();
                if (text.compare(i, s.size(), s) == 0 &&
                    (end == text.size() || !isWordCharacter(text[end]))) {
                    out += "\\fI" + s + "\\fR";
                    i = end;
                    symbol = true;
                    break;
                }
            }
        }
        if (!symbol) out += escaped(std::string(1, text[i++]));
    }
    return out + ".";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pindle-man-operations OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    for (const pindle::Effect& effect : pindle::effects()) {
        if (effect.keyedArguments) continue;
        out << ".TP\n";
        if (effect.arguments.empty()) {
            out << ".B " << escaped(effect.name) << "\n";
        } else {
            out << ".BI " << escaped(effect.name) << ":";
            for (std::size_t i = 0; i < effect.arguments.size(); ++i)
                out << (i == 0 ? " " : " , ") << effect.arguments[i].symbol;
            out << "\n";
        }
        out << sentence(effect) << "\n";
    }
    return out.flush() ? 0 : 1;
}
