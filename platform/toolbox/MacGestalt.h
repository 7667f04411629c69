#pragma once
// Gestalt: what the system offers. The answers describe what this layer actually provides, so that
// every presence test of the program takes the branch that works here.

#include "platform/toolbox/MacErrors.h"

// noErr and the selector's value in *response, or gestaltUndefSelectorErr for a selector the layer
// does not answer (response untouched). A null response pointer gives paramErr.
OSErr Gestalt(OSType selector, SInt32* response);

// Navigation Services (the layer's own file choosers) are always there; loading them does nothing.
Boolean NavServicesAvailable();
OSErr NavLoad();
OSErr NavUnload();
