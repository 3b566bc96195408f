// Natively the runtime is libGameInputRedist.so beside the module, which only
// the project's stand-in provides.
#include "loaded_runtime.h"

#include "standin/module_library.h"

#include <link.h>

#include <filesystem>
#include <string_view>

namespace {

constexpr std::string_view kRuntimeFile = "libGameInputRedist.so";

int Visit(dl_phdr_info* info, std::size_t /*size*/, void* found) {
    const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.substr(slash + 1) != kRuntimeFile) return 0;
    *static_cast<std::optional<LoadedRuntime>*>(found) = LoadedRuntime{std::string(path), std::nullopt, true};
    return 1;
}

}  // namespace

std::optional<std::string> FileVersionOf(const std::string& /*utf8Path*/) { return std::nullopt; }

std::vector<std::string> RuntimeFilesFound() {
    // The module, beside this program, looks beside itself.
    std::string path = ProgramFolder();
    path.append(kRuntimeFile);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    return {path};
}

std::optional<LoadedRuntime> FindLoadedRuntime() {
    std::optional<LoadedRuntime> found;
    dl_iterate_phdr(Visit, &found);
    return found;
}
