#pragma once

#include <string>
#include <vector>

#include "picture/Picture.h"

namespace pindle::batch {

// A bad operation or argument on the command line.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OperationInfo {
    const char* name;
    const char* arguments;  // e.g. "CX,CY,R,H"; empty for none
    const char* summary;
};

// Every operation pindle-batch knows, in --help order.
const std::vector<OperationInfo>& operations();

// Applies one "name[:a,b,...]" operation to `picture`. Throws UsageError for an unknown
// name or a wrong argument, ArithmeticError (and others) when the effect itself fails.
void applyOperation(const std::string& op, Picture& picture);

}  // namespace pindle::batch
