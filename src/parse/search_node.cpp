// search_node - the fixed pool of search nodes, shared by one search at a time.
#include "search_node.h"

namespace crunch {

SearchNode nodePool[nodePoolSize];

} // namespace crunch
