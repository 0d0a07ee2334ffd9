// regsvr [-u] LIBRARY: registers (or with -u unregisters) an in-process server.
#include <com/com.h>
#include <com/server.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: regsvr [-u] LIBRARY\n");
    return 2;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0)
            unregister = true;
        else if (!library)
            library = argv[i];
        else
            return usage();
    }
    if (!library || !*library) return usage();

    // dlopen searches the library path for a bare name; a file in the current folder wins.
    std::string path = library;
    if (path.find('/') == std::string::npos && isFile(path)) path = "./" + path;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", library, dlerror());
        return 3;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<PFN_DllRegisterServer>(dlsym(handle, entry));
    if (!fn) {
        std::fprintf(stderr, "regsvr: %s has no entry point %s\n", library, entry);
        dlclose(handle);
        return 4;
    }
    // The whole registration is one change of the registry file. Its failure has been reported
    // on stderr (naming the file and the cause) and comes back as the HRESULT.
    HRESULT hr;
    {
        com::RegistrationBatch batch;
        hr = batch.Finish(fn());
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed with HRESULT 0x%08X\n", entry, library,
                     static_cast<unsigned>(hr));
        dlclose(handle);
        return 1;
    }
    std::printf("regsvr: %s in %s succeeded\n", entry, library);
    dlclose(handle);
    return 0;
}
