// The live check program in a process that already holds other DLLs, as a
// host application that uses GameInput itself would: loads each DLL named
// before "--" by its full path, then runs as the check program with the
// arguments after it. For the runtime line's tests, under Wine.
#include "check_program.h"
#include "platform/program.h"

#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    PrepareStandardOutput();
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::size_t at = 0;
    for (; at < arguments.size() && arguments[at] != "--"; ++at) {
        const std::string& path = arguments[at];
        std::wstring wide(path.size(), L'\0');
        wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                                                 wide.data(), static_cast<int>(wide.size()))));
        if (LoadLibraryW(wide.c_str()) == nullptr) {
            std::cerr << "cannot preload " << path << ": error " << GetLastError() << "\n";
            return 1;
        }
    }
    arguments.erase(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1, arguments.size())));
    return RunLiveCheck(arguments, std::cout, std::cerr);
}
