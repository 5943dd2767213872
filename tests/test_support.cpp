#include "test_support.h"

#include "table/log_table.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillet::test {

TempDir::TempDir() {
    // A name nobody else holds: creating the directory fails for a name already taken, so the
    // first one created is ours alone.
    const char* keep = std::getenv("QUILLET_KEEP_TEST_FILES");
    keep_ = keep != nullptr && *keep != '\0';
    const auto base = keep_ ? std::filesystem::path(keep) : std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / ("quillet-test-" + std::to_string(random() % 1000000000));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no free temporary directory name under " + base.string());
}

TempDir::~TempDir() {
    if (keep_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
    return (path_ / name).string();
}

std::string TempDir::write(std::string_view name, std::string_view content) const {
    const std::string target = file(name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + target);
    return target;
}

std::string TempDir::write(std::string_view name, const Bytes& content) const {
    return write(name,
                 std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

#ifdef _WIN32

std::string commandQuoted(const std::string& text) {
    // Windows names hold no double quote, so quoting them needs no escapes.
    if (text.find('"') == std::string::npos) return '"' + text + '"';
    // A text with quotes, such as a condition: the program's argument parsing takes \" inside
    // quotes for a quote (and a backslash before it doubled), while cmd takes each quote as the
    // end or start of quoting, so what stands between two of them is outside cmd's quotes, where
    // its own characters need a caret.
    std::string quoted = "\"";
    bool cmdQuoting = true;
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            quoted += c;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes + 1, '\\');
            cmdQuoting = !cmdQuoting;
        } else if (!cmdQuoting && std::string_view("&|<>^()%!").find(c) != std::string_view::npos) {
            quoted += '^';
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes, '\\');
    if (!cmdQuoting) throw std::invalid_argument("cannot quote for cmd: " + text);
    return quoted + '"';
}

int runCommandIn(const std::filesystem::path& directory, const std::string& command) {
    // "/d" also changes the drive: the temporary directory may lie on another one than the
    // program. cmd ends with the exit status of the last program it ran.
    const std::string line = "cd /d " + commandQuoted(directory.string()) + " && " + command;
    // -1 with errno set says that the command interpreter itself could not be started, which
    // wine does now and then on a busy machine; the command never ran, so it is run again.
    for (int attempt = 1;; ++attempt) {
        errno = 0;
        const int status = std::system(line.c_str());
        if (status != -1 || errno == 0 || attempt == 3) return status;
    }
}

std::string besideThisProgram(std::string_view relative) {
    char path[MAX_PATH + 1];
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) throw std::runtime_error("GetModuleFileNameA failed");
    return (std::filesystem::path(std::string(path, length)).parent_path() / relative).string();
}

#else

std::string commandQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int runCommandIn(const std::filesystem::path& directory, const std::string& command) {
    const std::string line = "cd " + commandQuoted(directory.string()) + " && " + command;
    const int raw = std::system(line.c_str());
    return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string besideThisProgram(std::string_view relative) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / relative).string();
}

#endif

LogBytes& LogBytes::raw(std::initializer_list<int> bytes) {
    for (const int byte : bytes)
        bytes_.push_back(static_cast<std::uint8_t>(byte));
    return *this;
}

LogBytes& LogBytes::raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

LogBytes& LogBytes::field(int tag, const Bytes& data) {
    if (data.size() > 255) throw std::invalid_argument("a field holds at most 255 bytes");
    raw({tag, static_cast<int>(data.size())});
    return raw(data);
}

LogBytes& LogBytes::text(int tag, std::string_view text) {
    return field(tag, Bytes(text.begin(), text.end()));
}

std::string definitionText(std::string_view logName, int headerLength, int version1, int version2,
                           int marker, const std::vector<std::string>& captions) {
    std::string text(logName);
    text += '\n';
    for (const int number : {headerLength, version1, version2, marker})
        text += std::to_string(number) + '\n';
    for (const auto& caption : captions)
        text += caption + '\n';
    return text;
}

std::vector<std::string> columnCaptions(const LogTable& table) {
    std::vector<std::string> captions;
    for (int column = 0; column < table.columnCount(); ++column)
        captions.push_back(table.columnCaption(column));
    return captions;
}

std::vector<int> columnWidths(const LogTable& table) {
    std::vector<int> widths;
    for (int column = 0; column < table.columnCount(); ++column)
        widths.push_back(table.columnWidth(column));
    return widths;
}

std::vector<std::vector<std::string>> rowTexts(const LogTable& table) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> cells;
    for (int row = 0; row < table.rowCount(); ++row) {
        table.rowCells(row, cells);
        rows.push_back({table.rowCaption(row)});
        rows.back().insert(rows.back().end(), cells.begin(), cells.end());
    }
    return rows;
}

} // namespace quillet::test
