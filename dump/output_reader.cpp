#include "dump/output_reader.h"

#include <thread>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#endif

namespace quillet {

#ifdef _WIN32

namespace {

/// The system's answer about one end of a pipe, as ntdll gives it.
struct PipeLocalInformation {
    ULONG namedPipeType;
    ULONG namedPipeConfiguration;
    ULONG maximumInstances;
    ULONG currentInstances;
    ULONG inboundQuota;
    ULONG readDataAvailable;
    ULONG outboundQuota;
    ULONG writeQuotaAvailable;
    ULONG namedPipeState;
    ULONG namedPipeEnd;
};

struct IoStatus {
    union {
        LONG status;
        PVOID pointer;
    };
    ULONG_PTR information;
};

using QueryInformationFile = LONG(WINAPI*)(HANDLE, IoStatus*, PVOID, ULONG, int);
constexpr int kPipeLocalInformation = 24;
/// The other end of the pipe was closed.
constexpr ULONG kPipeClosing = 4;

bool pipeClosedAtOtherEnd(std::FILE* output) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(output)));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE) return false;
    // Windows tells a pipe's writer of a reader that left only through the pipe's state, which
    // only ntdll reports.
    static const auto query = reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (query == nullptr) return false;
    IoStatus io{};
    PipeLocalInformation pipe{};
    if (query(handle, &io, &pipe, sizeof pipe, kPipeLocalInformation) < 0) return false;
    return pipe.namedPipeState == kPipeClosing;
}

} // namespace

bool readerLeftWithin(std::FILE* output, std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
    return pipeClosedAtOtherEnd(output);
}

#else

bool readerLeftWithin(std::FILE* output, std::chrono::milliseconds wait) {
    // Asked for no event, poll still reports an error (a pipe without readers) and a hang-up,
    // and waits the whole time for an output that has neither, such as a file.
    pollfd watched{fileno(output), 0, 0};
    const int ready = poll(&watched, 1, static_cast<int>(wait.count()));
    if (ready > 0 && (watched.revents & (POLLERR | POLLHUP)) != 0) return true;
    // No output to watch (a closed descriptor), or a signal cut the wait short: wait anyway, so
    // that the caller's looks keep their pace.
    if (ready != 0) std::this_thread::sleep_for(wait);
    return false;
}

#endif

} // namespace quillet
