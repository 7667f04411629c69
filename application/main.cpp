#include "application/app/KinoloopMain.h"
#include "platform/host/LargePageHeap.h"

int main(int argc, char** argv) {
  host::UseLargePagesForHeap();
  return KinoloopMain(argc, argv);
}
