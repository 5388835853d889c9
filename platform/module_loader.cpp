#include "platform/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/dos_directory.h"

namespace platform {

namespace {

std::mutex moduleLock;
std::map<std::string, void*> openModules;  // by name; a module stays open until the end

void* OpenModule(const std::string& name, std::string& reason) {
    auto known = openModules.find(name);
    if (known != openModules.end()) return known->second;
    std::string file = "libtarvik_" + name + ".so";
    std::string dir = ExecutableDirectory();
    // A build tree keeps the modules beside the executable; an installation keeps them in
    // its own library directory, found relative to the executable so a moved prefix works.
    const std::string candidates[] = {dir + "/" + file,
                                      dir + "/" TARVIK_MODULES_FROM_BIN "/" + file};
    std::string firstError;
    for (const std::string& path : candidates) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            openModules[name] = handle;
            return handle;
        }
        const char* error = dlerror();
        // A module that is there but cannot load (a library it needs is missing) says more
        // than one that is not there at all.
        if (firstError.empty() || access(path.c_str(), F_OK) == 0)
            firstError = error != nullptr ? error : path;
    }
    reason = firstError;
    return nullptr;
}

}  // namespace

void* ModuleEntry(const char* name, const char* symbol, std::string& reason) {
    std::lock_guard<std::mutex> hold(moduleLock);
    void* handle = OpenModule(name, reason);
    if (handle == nullptr) return nullptr;
    dlerror();
    void* entry = dlsym(handle, symbol);
    if (entry == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : std::string("no entry ") + symbol;
    }
    return entry;
}

}  // namespace platform
