#pragma once
// The program's entry point, callable from tests: the debug log, the toolbox, the application
// object and its event loop, then the shut-down. Files named on the command line open as documents.

#include <memory>

class CKinoloopApp;

// Makes the application object; tests hand in a subclass that watches what reaches it.
using KinoloopAppFactory = std::unique_ptr<CKinoloopApp> (*)();

// argv[1] … argv[argc - 1] are the files to open. Answers the process's exit status: 0 once the
// event loop has ended, 1 when the application's resource file cannot be opened.
int KinoloopMain(int argc, const char* const* argv, KinoloopAppFactory makeApp = nullptr);
