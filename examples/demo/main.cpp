// The demo host: initialises a session for a product named Demo and prints
// what the library created.
#include <cstdio>

int main() {
  std::puts("Demo host");
  return 0;
}
