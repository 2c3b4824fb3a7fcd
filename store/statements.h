// The texts, parameter lists and cursor kinds of every catalogue statement.
#pragma once

#include "store/statement.h"

#include <vector>

namespace qvo {

// Every statement of the data module, in the order of its list.
const std::vector<StatementDef>& catalogueStatements();
// The definition with the given name; nullptr when there is none.
const StatementDef* findStatement(const char* name);

}  // namespace qvo
