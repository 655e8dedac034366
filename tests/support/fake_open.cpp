// Stands in for the macOS "open" command in tests, on every system the tests
// run on. Each call appends one line to open_calls.txt beside this program: the
// number of arguments, the first argument (UTF-8) and the time in seconds,
// separated by tabs. It ends with the status given on line N of exit_statuses
// beside it for the Nth call (0 when there is none).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& text)
{
    const std::u8string bytes = text.u8string();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

template <typename Char> int record(int argc, Char* argv[])
{
    const fs::path here = fs::absolute(fs::path(argv[0])).parent_path();
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    {
        std::ofstream calls(here / "open_calls.txt", std::ios::app | std::ios::binary);
        calls << argc - 1 << '\t' << (argc > 1 ? utf8(argv[1]) : std::string()) << '\t'
              << std::fixed << std::setprecision(6) << now << '\n';
        if (!calls)
            return 125;
    }

    std::ifstream recorded(here / "open_calls.txt", std::ios::binary);
    int call = 0;
    for (std::string line; std::getline(recorded, line);)
        ++call;
    std::ifstream statuses(here / "exit_statuses", std::ios::binary);
    std::string status;
    for (int line = 0; line < call && std::getline(statuses, status);)
        ++line;
    if (!statuses || status.empty())
        return 0;
    return std::stoi(status);
}

} // namespace

// Windows hands a program its arguments as UTF-16; the narrow ones would lose
// every character outside the code page.
#ifdef _WIN32
int wmain(int argc, wchar_t* argv[])
#else
int main(int argc, char* argv[])
#endif
{
    return record(argc, argv);
}
