#pragma once
// The declarations of Wuffs' GIF decoder from its released single C file (KINO_WUFFS_SOURCE, built
// with its implementation as a library of the benchmarks only). Read as a system header: its code is
// not ours to hold to our warnings.
#pragma GCC system_header

#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include KINO_WUFFS_SOURCE
