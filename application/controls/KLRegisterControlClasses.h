#pragma once
// The application's own controls and fields, registered under their class ids so that view
// resources build them instead of the framework classes they derive from. The application calls
// this once at start-up; a later call registers them again (harmless).

void KLRegisterControlClasses();
// Takes the registrations back (the application's destructor, tests).
void KLUnregisterControlClasses();
