// verslab-lrc's files, streams and breaks on Windows.
#include <atomic>
#include <string>

#include "platform/win32/internal.h"
#include "platform/win32/win32_lrc_host.h"
#include "platform/win32/windows_api.h"

namespace verslab {

namespace {

// STATUS_CONTROL_C_EXIT, the status of a console program that Ctrl-C ended.
constexpr UINT kControlCExit = 0xC000013A;

// The system's words for `code`, without the closing full stop and line end.
HostStatus Failed(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = length > 0 ? win32::Wtf8FromWide({text, length}) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                             reason.back() == '.')) {
    reason.pop_back();
  }
  return HostStatus::Failed(reason);
}

HostStatus LastFailed() { return Failed(GetLastError()); }

// The temporary file of the moment, for the break handler's thread.
std::atomic<const wchar_t*> pendingTemporary{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      // The file was opened sharing deletion: it goes as its handle closes
      // with the process, whatever the main thread is doing.
      if (const wchar_t* temporary = pendingTemporary.exchange(nullptr)) DeleteFileW(temporary);
      TerminateProcess(GetCurrentProcess(), kControlCExit);
      return TRUE;
    default:
      return FALSE;
  }
}

// A console, NUL, a port or a pipe: written into, never replaced.
bool IsDevice(HANDLE file) {
  const DWORD type = GetFileType(file);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool IdentityOf(HANDLE file, FileIdentity& identity, bool& directory) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  identity = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

class Win32TimedInput final : public TimedInput {
 public:
  Win32TimedInput(HANDLE file, FileIdentity identity, bool known) : file_(file), identity_(identity), known_(known) {}
  ~Win32TimedInput() override { CloseHandle(file_); }
  Win32TimedInput(const Win32TimedInput&) = delete;
  Win32TimedInput& operator=(const Win32TimedInput&) = delete;

  HostStatus Read(std::span<std::uint8_t> into, std::size_t& got) override {
    DWORD read = 0;
    got = 0;
    if (!ReadFile(file_, into.data(), static_cast<DWORD>(into.size()), &read, nullptr)) {
      const DWORD err = GetLastError();
      // A pipe whose writer has gone is at its end.
      return err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF ? HostStatus() : Failed(err);
    }
    got = read;
    return {};
  }
  // A pipe or a device has no identity: no name can lead to it.
  bool Is(const FileIdentity& other) const { return known_ && identity_ == other; }

 private:
  HANDLE file_;
  FileIdentity identity_;
  bool known_;
};

// Writes to a handle of its own.
class HandleOutput : public Replacement {
 public:
  HandleOutput() = default;
  explicit HandleOutput(HANDLE file) : file_(file) {}
  ~HandleOutput() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  HandleOutput(const HandleOutput&) = delete;
  HandleOutput& operator=(const HandleOutput&) = delete;

  HostStatus Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD put = 0;
      if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) return LastFailed();
      if (put == 0) return Failed(ERROR_DISK_FULL);
      bytes.remove_prefix(put);
    }
    return {};
  }

 protected:
  bool Close() {
    const BOOL closed = CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return closed != 0;
  }
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

class DeviceOutput final : public HandleOutput {
 public:
  using HandleOutput::HandleOutput;
  HostStatus Commit() override { return Close() ? HostStatus() : LastFailed(); }
};

class Win32Replacement final : public HandleOutput {
 public:
  Win32Replacement(std::wstring temporary, std::wstring target)
      : temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~Win32Replacement() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (registered_ && !committed_) DeleteFileW(temporary_.c_str());
    if (registered_) pendingTemporary = nullptr;
  }
  Win32Replacement(const Win32Replacement&) = delete;
  Win32Replacement& operator=(const Win32Replacement&) = delete;

  // ERROR_SUCCESS, or why the file could not be made. The break handler
  // knows the name before the file exists.
  DWORD Create() {
    pendingTemporary = temporary_.c_str();
    registered_ = true;
    file_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ != INVALID_HANDLE_VALUE) return ERROR_SUCCESS;
    const DWORD err = GetLastError();
    pendingTemporary = nullptr;
    registered_ = false;
    return err;
  }

  HostStatus Commit() override {
    // On the disk before the rename, as on POSIX: a crash leaves the old
    // file or the whole new one.
    if (!FlushFileBuffers(file_)) return LastFailed();
    if (!Close()) return LastFailed();
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastFailed();
    }
    committed_ = true;
    return {};
  }

 private:
  std::wstring temporary_;
  std::wstring target_;
  bool registered_ = false;
  bool committed_ = false;
};

std::wstring TemporaryLeaf(unsigned attempt) {
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  std::uint64_t mix = static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{GetCurrentProcessId()} << 40) ^
                      (attempt * 0x9E3779B97F4A7C15u);
  std::wstring leaf = L".verslab-lrc-";
  for (int i = 0; i < 6; ++i) {
    mix = mix * 6364136223846793005u + 1442695040888963407u;
    leaf += kLetters[(mix >> 33) % (std::size(kLetters) - 1)];
  }
  return leaf;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// UTF-16 on a console window, so that a name shows as typed; the bytes
// themselves anywhere else.
bool WriteText(HANDLE handle, std::string_view text) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (IsConsole(handle)) {
    std::wstring wide;
    for (std::size_t pos = 0; pos < text.size();) {
      wchar_t units[2];
      wide.append(units, win32::PutUtf16(win32::NextShownCodePoint(text, pos), units));
    }
    for (std::wstring_view rest = wide; !rest.empty();) {
      DWORD put = 0;
      if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr) || put == 0) {
        return false;
      }
      rest.remove_prefix(put);
    }
    return true;
  }
  while (!text.empty()) {
    DWORD put = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) || put == 0) return false;
    text.remove_prefix(put);
  }
  return true;
}

}  // namespace

Win32LrcHost::Win32LrcHost(int, char**) {
  // A drive that is not ready fails the call at once, without the system's
  // own prompt.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  errorsOnConsole_ = IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

std::vector<std::string> Win32LrcHost::Arguments() { return win32::SplitCommandLine(GetCommandLineW()); }

HostStatus Win32LrcHost::OpenInput(const std::string& name, std::unique_ptr<TimedInput>& input) {
  // Sharing read access only: nothing writes to the input while it is read.
  const HANDLE file = CreateFileW(win32::SystemPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastFailed();
  FileIdentity identity;
  bool directory = false;
  const bool known = IdentityOf(file, identity, directory);
  if (directory) {
    CloseHandle(file);
    return Failed(ERROR_DIRECTORY);
  }
  input = std::make_unique<Win32TimedInput>(file, identity, known);
  return {};
}

TargetEntry Win32LrcHost::LookUp(const std::string& target, const TimedInput& input, bool followLinks) {
  const std::wstring path = win32::SystemPath(target);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return TargetEntry::kNone;
  }
  // Attributes alone: this opens even what the input's sharing keeps from
  // being opened for writing.
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TargetEntry::kExisting;
  FileIdentity identity;
  bool directory = false;
  const bool known = IdentityOf(file, identity, directory);
  const bool device = IsDevice(file);
  CloseHandle(file);
  if (known && static_cast<const Win32TimedInput&>(input).Is(identity)) return TargetEntry::kTheInput;
  const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return device && (followLinks || !link) ? TargetEntry::kDevice : TargetEntry::kExisting;
}

// Windows opens a file through its links itself; a link given as -o is
// replaced, as in a made name's place.
std::string Win32LrcHost::FollowLinks(const std::string& name) { return name; }

HostStatus Win32LrcHost::OpenDevice(const std::string& target, std::unique_ptr<Replacement>& device) {
  const HANDLE file = CreateFileW(win32::SystemPath(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastFailed();
  // Made a file since the look: a file is only ever replaced whole.
  if (!IsDevice(file)) {
    CloseHandle(file);
    return Failed(ERROR_FILE_EXISTS);
  }
  device = std::make_unique<DeviceOutput>(file);
  return {};
}

HostStatus Win32LrcHost::CreateReplacement(const std::string& target, std::unique_ptr<Replacement>& replacement) {
  const std::wstring path = win32::SystemPath(target);
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    auto made = std::make_unique<Win32Replacement>(folder + TemporaryLeaf(attempt), path);
    const DWORD err = made->Create();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) continue;
    if (err != ERROR_SUCCESS) return Failed(err);
    replacement = std::move(made);
    return {};
  }
  return Failed(ERROR_FILE_EXISTS);
}

HostStatus Win32LrcHost::WriteStandardOutput(std::string_view bytes) {
  return WriteText(GetStdHandle(STD_OUTPUT_HANDLE), bytes) ? HostStatus() : LastFailed();
}

void Win32LrcHost::WriteError(std::span<const std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  WriteText(GetStdHandle(STD_ERROR_HANDLE), text);
}

}  // namespace verslab
