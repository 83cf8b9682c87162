#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "effects/EffectTable.h"
#include "picture/Picture.h"

namespace pindle::batch {

// A bad operation or argument on the command line.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One operation of the command line: an effect of the table and its numbers.
struct Operation {
    const Effect* effect = nullptr;
    std::vector<int> arguments;
};

// How an effect is written on the command line: "bulge:CX,CY,R,H", "sketch",
// "face:KEY=N,...".
std::string operationUsage(const Effect& effect);

// Reads one "name[:a,b,...]" operation, or "name:KEY=N,..." for an effect whose arguments
// are keyed. Throws UsageError for an unknown name, a bad number, the wrong count of numbers
// or a number out of its range.
Operation parseOperation(const std::string& op);

}  // namespace pindle::batch
