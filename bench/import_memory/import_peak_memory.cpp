// The import's peak memory: the process's high-water mark of resident memory
// (VmHWM) with an empty workbook open and refreshed, then again once the
// import at the cell limit (the interchange benchmark's file) has been read,
// applied and shown. The file is written by a child process, so that the
// writing does not raise this process's mark. With a second argument the
// file is also copied there (for other programs to read the same file).
//
//     import_peak_memory csv|xlsx|ods [copy]

#include "bench/app/import_at_the_limit.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace zellix;

// A field of /proc/self/status in kibibytes ("VmHWM:   123456 kB").
std::optional<std::uint64_t> status_kib(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with(field) || line.size() <= field.size() || line[field.size()] != ':') {
            continue;
        }
        const std::size_t digits = line.find_first_of("0123456789");
        std::uint64_t kib = 0;
        if (digits == std::string::npos
            || std::from_chars(line.data() + digits, line.data() + line.size(), kib).ec != std::errc{}) {
            return std::nullopt;
        }
        return kib;
    }
    return std::nullopt;
}

std::optional<SpreadsheetFormat> format_named(std::string_view name)
{
    for (const SpreadsheetFormat format : {SpreadsheetFormat::Csv, SpreadsheetFormat::Xlsx, SpreadsheetFormat::Ods}) {
        if (name == spreadsheet_format_extension(format)) {
            return format;
        }
    }
    return std::nullopt;
}

bool write_in_child(const Folder& folder, SpreadsheetFormat format)
{
    const pid_t child = ::fork();
    if (child == 0) {
        (void)import_file(folder, format);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double mib(std::uint64_t kib) { return static_cast<double>(kib) / 1024.0; }

} // namespace

int main(int argc, char** argv)
{
    const std::optional<SpreadsheetFormat> format = argc == 2 || argc == 3 ? format_named(argv[1]) : std::nullopt;
    if (!format) {
        std::fprintf(stderr, "usage: import_peak_memory csv|xlsx|ods [copy]\n");
        return 2;
    }
    const Folder folder;
    if (!write_in_child(folder, *format)) {
        std::fprintf(stderr, "import_peak_memory: could not write the file to import\n");
        return 1;
    }
    const std::filesystem::path path = import_file(folder, *format); // written already: only named here
    std::error_code copied;
    if (argc == 3 && !std::filesystem::copy_file(path, argv[2], std::filesystem::copy_options::overwrite_existing, copied)) {
        std::fprintf(stderr, "import_peak_memory: could not copy the file: %s\n", copied.message().c_str());
        return 1;
    }

    auto open = open_workbook([](const auto&) {});
    const std::optional<std::uint64_t> before = status_kib("VmHWM");
    ZellixApp& app = *open->app;
    if (auto failure = start_interchange_job(app.interchange, app.persistence.status_message, app.view, open->doc,
                                             InterchangeDirection::Import, *format, path, std::nullopt)) {
        std::fprintf(stderr, "import_peak_memory: %s\n", failure->c_str());
        return 1;
    }
    finish(*open);
    const std::optional<std::uint64_t> after = status_kib("VmHWM");
    const std::optional<std::uint64_t> resident = status_kib("VmRSS");
    if (!open->app->persistence.status_message.starts_with("Imported 65536 cells") || !before || !after || !resident) {
        std::fprintf(stderr, "import_peak_memory: %s\n", open->app->persistence.status_message.c_str());
        return 1;
    }
    std::printf("%s: peak before the import %.1f MiB, peak with it %.1f MiB, rise %.1f MiB; resident after %.1f MiB\n",
                argv[1], mib(*before), mib(*after), mib(*after - *before), mib(*resident));
    return 0;
}
