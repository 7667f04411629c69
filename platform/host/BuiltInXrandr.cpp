// The window toolkit looks up the screen-change functions (RandR) in a library it opens by name
// when it connects to the display. The program, linked with the X libraries built in, has them built
// in too: the lookup finds those, where opening the shared library would load a second copy of the
// X libraries beside the program's own, to act on the program's connection. The program's link
// routes its calls to open and look up libraries through here (`--wrap`); other programs never
// reach this file.
#if __has_include(<X11/extensions/Xrandr.h>)
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include <cstring>

extern "C" {
void* __real_dlopen(const char* file, int mode);
void* __real_dlsym(void* handle, const char* name);
int __real_dlclose(void* handle);
void* __wrap_dlopen(const char* file, int mode);
void* __wrap_dlsym(void* handle, const char* name);
int __wrap_dlclose(void* handle);
}

namespace {

char gBuiltIn;  // the handle that stands for the built-in library

struct Function {
  const char* name;
  void* address;
};

const Function kFunctions[] = {
    {"XRRQueryExtension", reinterpret_cast<void*>(&XRRQueryExtension)},
    {"XRRSelectInput", reinterpret_cast<void*>(&XRRSelectInput)},
    {"XRRSizes", reinterpret_cast<void*>(&XRRSizes)},
    {"XRRUpdateConfiguration", reinterpret_cast<void*>(&XRRUpdateConfiguration)},
};

}  // namespace

void* __wrap_dlopen(const char* file, int mode) {
  if (file != nullptr && (std::strcmp(file, "libXrandr.so.2") == 0 || std::strcmp(file, "libXrandr.so") == 0)) {
    return &gBuiltIn;
  }
  return __real_dlopen(file, mode);
}

void* __wrap_dlsym(void* handle, const char* name) {
  if (handle != &gBuiltIn) return __real_dlsym(handle, name);
  for (const Function& f : kFunctions) {
    if (std::strcmp(f.name, name) == 0) return f.address;
  }
  return nullptr;
}

int __wrap_dlclose(void* handle) { return handle == &gBuiltIn ? 0 : __real_dlclose(handle); }
#endif
