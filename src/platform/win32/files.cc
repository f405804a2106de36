// The two files of a run on Windows.
#include "platform/error_numbers.h"
#include "platform/win32/internal.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/windows_api.h"

#include <utility>

namespace verslab {

namespace {

BOOL CloseFile(void*& file) {
  const BOOL closed = CloseHandle(file);
  file = nullptr;
  return closed;
}

ErrorNumber LastError(Operation op) { return ErrorNumberFor(GetLastError(), op); }

ErrorNumber Closed(void*& file) { return CloseFile(file) ? errors::kNone : LastError(Operation::kClose); }

// A device or a pipe has no identity: it cannot be the input file.
constexpr FileIdentity kNoIdentity{};

using win32::FactsOf;
using win32::FileFacts;

// An exclusive lock on the whole file until it is closed, so that two runs
// writing one lyric file take turns. A file system that keeps no locks lets
// the run go on without one.
bool LockForWriting(HANDLE file) {
  OVERLAPPED fromStart{};
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &fromStart)) return true;
  const DWORD err = GetLastError();
  return err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_FUNCTION || err == ERROR_INVALID_PARAMETER;
}

}  // namespace

bool Win32Input::Open(const std::string& name) {
  // Sharing read access only: while the run holds the input, nothing can
  // open it for writing, a lyric name that is a hard link to it included.
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  std::wstring systemName = win32::SystemPath(name);
  const HANDLE file = CreateFileW(systemName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  file_ = file;
  const FileFacts facts = FactsOf(file);
  if (facts.directory) {
    CloseFile(file_);
    return false;
  }
  identity_ = facts.identity;
  systemName_ = std::move(systemName);
  return true;
}

ReadOutcome Win32Input::ReadUpTo(std::uint8_t* into, std::size_t count) {
  // Pipes deliver in pieces; only the end of the data or an error makes a
  // request come back short.
  ReadOutcome outcome;
  while (outcome.bytes < count) {
    DWORD got = 0;
    if (!ReadFile(file_, into + outcome.bytes, static_cast<DWORD>(count - outcome.bytes), &got, nullptr)) {
      const DWORD err = GetLastError();
      // A pipe whose writer has gone is at its end.
      if (err != ERROR_BROKEN_PIPE && err != ERROR_HANDLE_EOF) outcome.error = ErrorNumberFor(err, Operation::kRead);
      break;
    }
    if (got == 0) break;
    outcome.bytes += got;
  }
  return outcome;
}

std::uint64_t Win32Input::RecordedSize() {
  // The entry by its exact name (no wildcards), whatever its hidden, system
  // and read-only marks; a directory counts as none.
  WIN32_FILE_ATTRIBUTE_DATA entry;
  if (!GetFileAttributesExW(systemName_.c_str(), GetFileExInfoStandard, &entry) ||
      (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  return (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow;
}

ErrorNumber Win32Input::Close() { return Closed(file_); }

bool Win32LyricFile::Create(const std::string& name, const Win32Input& input) {
  // OPEN_ALWAYS, not CREATE_ALWAYS: nothing may be cut before the checks.
  // Writing is shared so that a second run on the same lyric file waits at
  // the lock below; a name that leads to the input still cannot be opened
  // for writing, as the input shares no write access.
  const HANDLE file = CreateFileW(win32::SystemPath(name).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  file_ = file;
  const FileFacts facts = FactsOf(file);
  bool usable = !facts.directory &&
                (facts.identity == kNoIdentity || input.Identity() == kNoIdentity || facts.identity != input.Identity());
  if (usable && GetFileType(file) == FILE_TYPE_DISK) {
    // A new file is already empty; the size is looked at once the lock is
    // held, as a run before it may have written meanwhile.
    LARGE_INTEGER size{};
    usable = LockForWriting(file) && GetFileSizeEx(file, &size) && (size.QuadPart == 0 || SetEndOfFile(file));
  }
  if (!usable) CloseFile(file_);
  return usable;
}

ErrorNumber Win32LyricFile::Write(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(file_, data, static_cast<DWORD>(size), &put, nullptr)) return LastError(Operation::kWrite);
    if (put == 0) return errors::kShortWrite;
    data += put;
    size -= put;
  }
  return errors::kNone;
}

ErrorNumber Win32LyricFile::Close() { return Closed(file_); }

InputFile* Win32Host::OpenInput(const std::string& name) { return input_.Open(name) ? &input_ : nullptr; }

LyricFile* Win32Host::CreateLyric(const std::string& name) {
  return lyric_.Create(name, input_) ? &lyric_ : nullptr;
}

}  // namespace verslab
