// verslab-lrc's files, streams and breaks on Windows.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/stop_text.h"
#include "platform/win32/shared.h"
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
  if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return HostStatus::Exists(reason);
  return HostStatus::Failed(reason);
}

HostStatus LastFailed() { return Failed(GetLastError()); }

// The temporary file of the moment, and what a break writes before the
// end, for the break handler's thread.
std::atomic<const wchar_t*> pendingTemporary{nullptr};
StopText stopText;

void WriteBytes(HANDLE handle, std::string_view text);

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      // The file was opened sharing deletion: it goes as its handle closes
      // with the process, whatever the main thread is doing.
      if (const wchar_t* temporary = pendingTemporary.exchange(nullptr)) DeleteFileW(temporary);
      if (const std::string_view text = stopText.Take(); !text.empty()) {
        WriteBytes(GetStdHandle(STD_ERROR_HANDLE), text);
      }
      TerminateProcess(GetCurrentProcess(), kControlCExit);
      return TRUE;
    default:
      return FALSE;
  }
}

// CON, NUL, COM1 and the like are devices in every folder and with any
// extension: the system's full name for them is \\.\NAME (SystemPath's
// too).
bool NamesADosDevice(std::wstring_view path) { return path.starts_with(L"\\\\.\\"); }

// A console, NUL, a port or a pipe: written into, never replaced.
bool IsDevice(HANDLE file) {
  const DWORD type = GetFileType(file);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

class Win32TimedInput final : public TimedInput {
 public:
  Win32TimedInput(HANDLE file, FileIdentity identity) : file_(file), identity_(identity) {}
  ~Win32TimedInput() override { CloseHandle(file_); }
  Win32TimedInput(const Win32TimedInput&) = delete;
  Win32TimedInput& operator=(const Win32TimedInput&) = delete;

  ReadResult Read(std::span<std::uint8_t> into) override {
    DWORD read = 0;
    if (!ReadFile(file_, into.data(), static_cast<DWORD>(into.size()), &read, nullptr)) {
      const DWORD err = GetLastError();
      // A pipe whose writer has gone is at its end.
      return {0, err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF ? HostStatus() : Failed(err)};
    }
    return {read, {}};
  }
  FileIdentity Identity() const override { return identity_; }

 private:
  HANDLE file_;
  FileIdentity identity_;
};

// Writes to a handle of its own.
template <typename Base>
class HandleOutput : public Base {
 public:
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
  HostStatus Close() override {
    const BOOL closed = CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return closed ? HostStatus() : LastFailed();
  }

 protected:
  HANDLE file_;
};

class Win32NewFile final : public HandleOutput<NewFile> {
 public:
  Win32NewFile(HANDLE file, FileIdentity identity) : HandleOutput(file), identity_(identity) {}
  HostStatus Sync() override { return FlushFileBuffers(file_) ? HostStatus() : LastFailed(); }
  // Windows has no unnamed files, so none is ever given a name.
  HostStatus Link(std::string_view, bool) override { return Failed(ERROR_NOT_SUPPORTED); }
  FileIdentity Identity() const override { return identity_; }

 private:
  FileIdentity identity_;
};

// Names under the folder's full system path, so that a name of any length
// is reached.
class Win32Folder final : public TargetFolder {
 public:
  explicit Win32Folder(std::wstring folder) : folder_(std::move(folder)) {}
  ~Win32Folder() override { Forget(); }
  Win32Folder(const Win32Folder&) = delete;
  Win32Folder& operator=(const Win32Folder&) = delete;

  Opened<NewFile> CreateUnnamed() override {
    return Opened<NewFile>::Failed(HostStatus::Unsupported("no unnamed files"));
  }

  Opened<NewFile> CreateNamed(std::string_view leaf) override {
    // Known to the break handler before the file exists.
    pending_ = Path(leaf);
    pendingTemporary = pending_.c_str();
    const HANDLE file = CreateFileW(pending_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      Forget();
      return Opened<NewFile>::Failed(Failed(err));
    }
    return {std::make_unique<Win32NewFile>(file, win32::FactsOf(file).identity), {}};
  }

  HostStatus Rename(std::string_view from, std::string_view to, bool replace) override {
    const std::wstring source = Path(from);
    // Without MOVEFILE_REPLACE_EXISTING the move fails where the name is
    // taken at that moment.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(source.c_str(), Path(to).c_str(), flags)) return LastFailed();
    if (source == pending_) Forget();
    return {};
  }

  void Remove(std::string_view leaf) override {
    const std::wstring name = Path(leaf);
    DeleteFileW(name.c_str());
    if (name == pending_) Forget();
  }

 private:
  std::wstring Path(std::string_view leaf) const { return folder_ + win32::WideFromWtf8(leaf); }
  void Forget() {
    if (pending_.empty()) return;
    pendingTemporary = nullptr;
    pending_.clear();
  }

  std::wstring folder_;  // ends in a separator, or empty for the current folder
  std::wstring pending_;
};

// UTF-16 on a console window, so that a name shows as typed; the bytes
// themselves anywhere else.
bool WriteText(HANDLE handle, std::string_view text) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (win32::IsConsole(handle)) {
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

// The stop text holds blanks and line returns alone, which need no memory
// on a console either.
void WriteBytes(HANDLE handle, std::string_view text) {
  DWORD put = 0;
  if (win32::IsConsole(handle)) {
    wchar_t wide[StopText::kMost];
    for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
    WriteConsoleW(handle, wide, static_cast<DWORD>(text.size()), &put, nullptr);
  } else {
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
  }
}

}  // namespace

Win32LrcHost::Win32LrcHost(int, char**) {
  win32::FailCriticalErrorsAtOnce();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  errorTraits_.terminal = win32::IsConsole(GetStdHandle(STD_ERROR_HANDLE));
  errorTraits_.utf8Names = true;
}

std::vector<std::string> Win32LrcHost::Arguments() { return win32::SplitCommandLine(GetCommandLineW()); }

Opened<TimedInput> Win32LrcHost::OpenInput(const std::string& name) {
  // Sharing read access only: nothing writes to the input while it is read.
  const HANDLE file = CreateFileW(win32::SystemPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Opened<TimedInput>::Failed(LastFailed());
  const win32::FileFacts facts = win32::FactsOf(file);
  if (facts.directory) {
    CloseHandle(file);
    return Opened<TimedInput>::Failed(Failed(ERROR_DIRECTORY));
  }
  return {std::make_unique<Win32TimedInput>(file, facts.identity), {}};
}

Entry Win32LrcHost::LookUp(const std::string& name, bool followLinks) {
  const std::wstring path = win32::SystemPath(name);
  // Such a device opens only for writing, and not at all without a console:
  // never opened here.
  if (NamesADosDevice(path)) return {EntryKind::kDevice, {}};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {};
  }
  const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Attributes alone: this opens even what the input's sharing keeps from
  // being opened for writing.
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {link ? EntryKind::kLink : EntryKind::kFile, {}};
  const win32::FileFacts facts = win32::FactsOf(file);
  const bool device = IsDevice(file);
  CloseHandle(file);
  EntryKind kind = facts.directory ? EntryKind::kFolder : device ? EntryKind::kDevice : EntryKind::kFile;
  if (link && !followLinks) kind = EntryKind::kLink;
  return {kind, facts.identity};
}

// Windows opens a file through its links itself; a link given as -o is
// replaced, as in a made name's place.
std::string Win32LrcHost::FollowLinks(const std::string& name) { return name; }

FolderOf Win32LrcHost::OpenFolderOf(const std::string& name) {
  const std::wstring path = win32::SystemPath(name);
  const std::size_t slash = path.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  std::string leaf = win32::Wtf8FromWide(slash == std::wstring::npos ? path : path.substr(slash + 1));
  return {std::make_unique<Win32Folder>(std::move(folder)), std::move(leaf), {}};
}

Opened<Sink> Win32LrcHost::OpenDevice(const std::string& name) {
  const HANDLE file = CreateFileW(win32::SystemPath(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Opened<Sink>::Failed(LastFailed());
  // Made a file since the look: a file is only ever replaced whole.
  if (!IsDevice(file)) {
    CloseHandle(file);
    return Opened<Sink>::Failed(Failed(ERROR_FILE_EXISTS));
  }
  return {std::make_unique<HandleOutput<Sink>>(file), {}};
}

HostStatus Win32LrcHost::WriteStandardOutput(std::string_view bytes) {
  return WriteText(GetStdHandle(STD_OUTPUT_HANDLE), bytes) ? HostStatus() : LastFailed();
}

FileIdentity Win32LrcHost::StandardOutputIdentity() const {
  // A console or a pipe has none; a file has its volume's and its own number.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_DISK) return {};
  return win32::FactsOf(out).identity;
}

void Win32LrcHost::WriteError(std::span<const std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  WriteText(GetStdHandle(STD_ERROR_HANDLE), text);
}

void Win32LrcHost::WriteOnStop(std::string_view text) { stopText.Set(text); }

}  // namespace verslab
