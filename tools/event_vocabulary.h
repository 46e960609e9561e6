// The attribute names of the script vocabulary.
#pragma once

#include <string>

namespace kit {

// The attribute number that `label` (UTF-8, without the leading full stop)
// names for operand kind `kind`; -1 when the kind has no such name.
int FindAttributeByLabel(int kind, const std::string& label);

}  // namespace kit
