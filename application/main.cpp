/*
 * Program entry: passes the arguments to KinoloopMain and returns its result.
 */
#include "application/app/KinoloopMain.h"

int main(int argc, char** argv) { return KinoloopMain(argc, argv); }
