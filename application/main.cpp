#include <cstdio>

int main() {
  std::fputs("Kinoloop: the application itself is not built yet; only its libraries and tests are.\n", stderr);
  return 1;
}
