// Must not compile: a loop whose function takes the index by non-const
// reference would get the loop's own counter. FOREACH_PARAMETER is the
// function's parameter, `int&` or `auto&`.
#include <orvan/thread/Parallel.h>

void touchTheIndex() {
  Orvan::Core::Parallel::forEach(0, 100, [](FOREACH_PARAMETER i) { i += 3; });
}
