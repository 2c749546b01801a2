// The file of the module that holds an address. A module handle here is any address inside the
// module (CurrentModuleHandle gives one), so the plug-in finds its own file, not the host's.
#include "windows.h"

#include "standin_os.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string ExecutablePath()
{
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string AbsolutePath(const char* path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string(path);
}

// Null asks for the executable, as on the real platform.
std::string ModulePath(HMODULE module)
{
    if (!module) return ExecutablePath();
    Dl_info info{};
    link_map* map = nullptr;
    if (!::dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return {};
    // The loader names the executable with an empty name; a module loaded by a relative path
    // is named as it was given.
    if (!map || !map->l_name || !*map->l_name) return ExecutablePath();
    return map->l_name[0] == '/' ? std::string(map->l_name) : AbsolutePath(map->l_name);
}

template <typename Char>
DWORD CopyCut(const std::basic_string<Char>& path, Char* buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    size_t count = std::min<size_t>(path.size(), size - 1);
    if constexpr (sizeof(Char) == 1) {
        count = cadtext::WholeUtf8Prefix(path, count);
    }
    std::copy_n(path.data(), count, buffer);
    buffer[count] = 0;
    return static_cast<DWORD>(count);
}

}  // namespace

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    return CopyCut(ModulePath(module), buffer, size);
}

DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size)
{
    return CopyCut(cadtext::WideFromUtf8(ModulePath(module)), buffer, size);
}
