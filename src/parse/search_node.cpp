// search_node - the fixed pool of search nodes, shared by one search at a time.
// SPDX-License-Identifier: Zlib
#include "search_node.h"

namespace crunch {

SearchNode nodePool[nodePoolSize];

} // namespace crunch
