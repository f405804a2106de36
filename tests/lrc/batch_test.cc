// The batch over a host of its own, as verslab's run is tested: every way a
// file or a batch ends, with each message, the status and every file left,
// in milliseconds and on every host. What needs the real system (pipes,
// modes, signals, a full disk, a terminal) stays in command_test.cc.
#include "lrc/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "lrc/messages.h"
#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "timed/timed_lyric.h"

namespace verslab::lrc {
namespace {

using testing::AsText;
using testing::Bytes;
using testing::KarFile;
using testing::SongFile;
using testing::TrackBuilder;

// Something at a name of the fake system: "d/x" is x in the folder d.
struct Thing {
  EntryKind kind = EntryKind::kFile;
  std::string bytes;   // a file's; for a device, what went into it
  std::string target;  // a link's
  // Becomes the file part of the identity, so two names that lead to one thing compare as one
  // file. What stands here before the FakeSystem is made is overwritten by its constructor.
  std::uint64_t number = 0;
};

// The few ways a system differs or fails that the batch must answer.
struct Knobs {
  bool terminal = false;
  bool unnamedFiles = true;             // the system makes files without a name
  // A countdown: CreateNamed takes one off for each name it refuses. With 99 the hundredth try
  // succeeds, with 100 the batch has given up before a name is free, so the two cases pin its
  // limit at 100 tries.
  unsigned namesTaken = 0;              // this many temporary names are taken
  // Also a countdown, run down by Take. Only writes to new files count against it; devices and
  // standard output take any amount.
  std::size_t roomForBytes = SIZE_MAX;  // what the disk takes in all
  bool syncFails = false;
  bool standardOutputFails = false;
  // The file standard output is open on, as after ">>": what goes out is
  // added to its bytes.
  std::string standardOutputOn = {};
  std::set<std::string> unreadable = {};  // inputs whose read fails
  // Inputs that go on with this many zero bytes, made as they are read.
  std::map<std::string, std::uint64_t> zerosAfter = {};
  // What another program puts at a name just before the batch gives its
  // file that name.
  std::map<std::string, std::string> appearAtCommit = {};
};

// The one state behind a case. The host, its folders, new files and devices work on it by
// reference, so it must be made before them and outlive them, and what it holds after the run is
// what the case checks.
class FakeSystem {
 public:
  FakeSystem(std::map<std::string, Thing> things, Knobs knobs) : things_(std::move(things)), knobs_(std::move(knobs)) {
    for (auto& [name, thing] : things_) thing.number = ++lastNumber_;
  }

  // What is left: a file's bytes, "<folder>", "-> TARGET" for a link,
  // "<device>" and what went into it.
  std::map<std::string, std::string> Left() const {
    // Links are shown as links and not followed, so a case can tell a link that was replaced by a
    // file from one that was written through.
    std::map<std::string, std::string> left;
    for (const auto& [name, t] : things_) {
      left[name] = t.kind == EntryKind::kFolder   ? "<folder>"
                   : t.kind == EntryKind::kLink   ? "-> " + t.target
                   : t.kind == EntryKind::kDevice ? "<device>" + t.bytes
                                                  : t.bytes;
    }
    return left;
  }

  // The thing at the name itself, a link included; null for none. The pointer stays good while the
  // name is kept, as other entries of a std::map may come and go without moving it.
  Thing* At(const std::string& name) {
    const auto it = things_.find(name);
    return it == things_.end() ? nullptr : &it->second;
  }
  // Where the links of `name` lead; null for nowhere.
  Thing* Led(const std::string& name) {
    // A target is a full name of the system, not one relative to the link's folder: the link
    // d/a.kar to a.kar leads to the a.kar at the top.
    std::string at = name;
    // At most eight names are looked at, so a ring of links ends in null instead of running
    // forever. For o.lrc, via and d/tgt, with nothing at the last, the third look returns null.
    for (int hops = 0; hops < 8; ++hops) {
      Thing* t = At(at);
      if (t == nullptr || t->kind != EntryKind::kLink) return t;
      at = t->target;
    }
    return nullptr;
  }
  std::uint64_t NewNumber() { return ++lastNumber_; }
  void Put(const std::string& name, Thing thing) { things_[name] = std::move(thing); }
  void Drop(const std::string& name) { things_.erase(name); }
  // Link and Rename call this before they look at the target, which puts the other program's file
  // in the gap between the batch's own check and its commit.
  void AppearIfDue(const std::string& name) {
    const auto due = knobs_.appearAtCommit.find(name);
    if (due == knobs_.appearAtCommit.end()) return;
    things_[name] = {EntryKind::kFile, due->second, {}, NewNumber()};
    // Forgotten once done, so that a second try at the same name meets whatever is there by then
    // and not a fresh file.
    knobs_.appearAtCommit.erase(due);
  }
  // False where the disk is full.
  bool Take(std::size_t bytes) {
    // All or nothing: with room for 10 bytes a write of 11 is refused and the 10 stay free, so no
    // part of it is kept.
    if (bytes > knobs_.roomForBytes) return false;
    knobs_.roomForBytes -= bytes;
    return true;
  }
  Knobs& knobs() { return knobs_; }
  std::uint64_t reads = 0;  // of every input

 private:
  std::map<std::string, Thing> things_;
  Knobs knobs_;
  std::uint64_t lastNumber_ = 0;
};

class FakeInput final : public TimedInput {
 public:
  FakeInput(std::string bytes, std::uint64_t zeros, std::uint64_t number, bool fails, std::uint64_t& reads)
      : bytes_(std::move(bytes)), zeros_(zeros), number_(number), fails_(fails), reads_(reads) {}
  ReadResult Read(std::span<std::uint8_t> into) override {
    ++reads_;
    if (fails_) return {0, HostStatus::Failed("Input/output error")};
    // One call may give the end of the bytes and the start of the zeros. With 3 bytes, 10 zeros
    // and room for 8, it gives 3 and 5, then 5, then 0, which with a status of success is the end.
    const std::size_t n = std::min(into.size(), bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, into.data());
    at_ += n;
    // The smaller is taken in 64 bits, since zeros_ may pass what a size_t holds; the result is at
    // most the room left, so the cast loses nothing.
    const auto zeros = static_cast<std::size_t>(std::min<std::uint64_t>(into.size() - n, zeros_));
    std::fill_n(into.data() + n, zeros, 0);
    zeros_ -= zeros;
    return {n + zeros, {}};
  }
  // The first part is 1 throughout this system, so the number alone tells files apart. It is the
  // thing's own, which lets the batch find that an input and an output are one file.
  FileIdentity Identity() const override { return {1, number_}; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  std::uint64_t zeros_;
  std::uint64_t number_;
  bool fails_;
  std::uint64_t& reads_;
};

// Gathers its bytes itself and copies them to the system only while it has a name there. An
// unnamed one does not show in Left() unless Link succeeds, so a run that fails earlier leaves
// nothing of it behind.
class FakeNewFile final : public NewFile {
 public:
  // `name` empty: a file without a name, which goes when it is closed.
  FakeNewFile(FakeSystem& system, std::string folder, std::string name)
      : system_(system), folder_(std::move(folder)), number_(system.NewNumber()), name_(std::move(name)) {}
  HostStatus Write(std::string_view bytes) override {
    if (!system_.Take(bytes.size())) return HostStatus::Failed("No space left on device");
    bytes_ += bytes;
    if (Thing* t = Named()) t->bytes = bytes_;
    return {};
  }
  HostStatus Close() override { return {}; }
  HostStatus Sync() override {
    return system_.knobs().syncFails ? HostStatus::Failed("Input/output error") : HostStatus();
  }
  // The second argument changes nothing here: a thing at the name gives Exists even under --force,
  // and it is up to the batch to get past that.
  HostStatus Link(std::string_view leaf, bool) override {
    const std::string name = folder_ + std::string(leaf);
    // Must come before the look at the name, or the other program's file would go unseen and the
    // case would test nothing.
    system_.AppearIfDue(name);
    if (system_.At(name) != nullptr) return HostStatus::Exists("File exists");
    // The number stays that of the unnamed file, so its identity is the same before and after it
    // is linked.
    system_.Put(name, {EntryKind::kFile, bytes_, {}, number_});
    name_ = name;
    return {};
  }
  FileIdentity Identity() const override { return {1, number_}; }

 private:
  // The number is compared too, as the name may by now belong to another thing, which a late write
  // must not change. After a Rename the old name finds nothing, and further bytes are then kept
  // only here.
  Thing* Named() {
    Thing* t = name_.empty() ? nullptr : system_.At(name_);
    return t != nullptr && t->number == number_ ? t : nullptr;
  }
  FakeSystem& system_;
  std::string folder_;
  std::uint64_t number_;
  std::string name_;
  std::string bytes_;
};

class FakeFolder final : public TargetFolder {
 public:
  FakeFolder(FakeSystem& system, std::string folder) : system_(system), folder_(std::move(folder)) {}
  // The file gets no entry in the system, only the object. Unsupported is kept apart from a plain
  // failure, since the batch answers it by going over to a temporary name.
  Opened<NewFile> CreateUnnamed() override {
    if (!system_.knobs().unnamedFiles) {
      return Opened<NewFile>::Failed(HostStatus::Unsupported("Operation not supported"));
    }
    return {std::make_unique<FakeNewFile>(system_, folder_, ""), {}};
  }
  Opened<NewFile> CreateNamed(std::string_view leaf) override {
    const std::string name = folder_ + std::string(leaf);
    // Refuses whatever name is asked for, so a case need not know how the batch makes its
    // temporary names.
    if (system_.knobs().namesTaken > 0) {
      --system_.knobs().namesTaken;
      return Opened<NewFile>::Failed(HostStatus::Exists("File exists"));
    }
    if (system_.At(name) != nullptr) return Opened<NewFile>::Failed(HostStatus::Exists("File exists"));
    auto file = std::make_unique<FakeNewFile>(system_, folder_, name);
    // The entry must carry the file's own number, or Named() would not know it and writes would
    // not reach the system.
    system_.Put(name, {EntryKind::kFile, "", {}, file->Identity().file});
    return {std::move(file), {}};
  }
  // Works on the names themselves: a link at the target is replaced, and what it leads to is
  // untouched. `from` must be there, as it is read without asking.
  HostStatus Rename(std::string_view from, std::string_view to, bool replace) override {
    const std::string source = folder_ + std::string(from);
    const std::string target = folder_ + std::string(to);
    system_.AppearIfDue(target);
    const Thing* there = system_.At(target);
    // Asked before `replace`, so a folder refuses the rename even under --force.
    if (there != nullptr && there->kind == EntryKind::kFolder) return HostStatus::Failed("Is a directory");
    if (there != nullptr && !replace) return HostStatus::Exists("File exists");
    // A copy, since Drop destroys the thing that At points to. Its number goes along, so the file
    // keeps its identity under the new name.
    const Thing moved = *system_.At(source);
    system_.Drop(source);
    system_.Put(target, moved);
    return {};
  }
  void Remove(std::string_view leaf) override { system_.Drop(folder_ + std::string(leaf)); }

 private:
  FakeSystem& system_;
  std::string folder_;  // ends in '/', or empty
};

// Writes go straight into the thing, with no temporary file and no commit. It refers to the thing
// in the system's map, so that must not be dropped while the device is open.
class FakeDevice final : public Sink {
 public:
  explicit FakeDevice(Thing& device) : device_(device) {}
  HostStatus Write(std::string_view bytes) override {
    device_.bytes += bytes;
    return {};
  }
  HostStatus Close() override { return {}; }

 private:
  Thing& device_;
};

class FakeLrcHost final : public LrcHost {
 public:
  FakeLrcHost(std::vector<std::string> args, FakeSystem& system) : args_(std::move(args)), system_(system) {}

  std::string out, err;

  std::vector<std::string> Arguments() override { return args_; }
  std::string_view NameSeparators() const override { return "/"; }
  Opened<TimedInput> OpenInput(const std::string& name) override {
    const Thing* t = system_.Led(name);
    if (t == nullptr) return Opened<TimedInput>::Failed(HostStatus::Failed("No such file or directory"));
    if (t->kind == EntryKind::kFolder) return Opened<TimedInput>::Failed(HostStatus::Failed("Is a directory"));
    const auto zeros = system_.knobs().zerosAfter.find(name);
    return {std::make_unique<FakeInput>(t->bytes, zeros == system_.knobs().zerosAfter.end() ? 0 : zeros->second,
                                        t->number, system_.knobs().unreadable.contains(name), system_.reads),
            {}};
  }
  // `followLinks` decides the kind only; the identity is that of what the links lead to in either
  // case. So a.lrc linked to a.kar can be reported as a link, yet with the number of a.kar, and
  // the batch can refuse to replace its input.
  Entry LookUp(const std::string& name, bool followLinks) override {
    const Thing* t = system_.At(name);
    if (t == nullptr) return {};
    const Thing* led = system_.Led(name);
    // A link that leads nowhere keeps its own kind in both modes and has an empty identity.
    return {followLinks && led != nullptr ? led->kind : t->kind,
            led != nullptr ? FileIdentity{1, led->number} : FileIdentity{}};
  }
  // Gives the last name of the chain even if nothing is there: o.lrc by way of via gives d/tgt,
  // the file to make. A name that is no link comes back as it is, and so does one whose links run
  // in a ring.
  std::string FollowLinks(const std::string& name) override {
    std::string at = name;
    for (int hops = 0; hops < 8; ++hops) {
      const Thing* t = system_.At(at);
      if (t == nullptr) return at;
      if (t->kind != EntryKind::kLink) return at;
      at = t->target;
    }
    return name;
  }
  FolderOf OpenFolderOf(const std::string& name) override {
    // d/x.lrc splits into d/ and x.lrc, and a.lrc into an empty folder and a.lrc. The slash stays
    // with the folder, so that FakeFolder can join names by plain adding.
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      const Thing* folder = system_.Led(name.substr(0, slash));
      if (folder == nullptr || folder->kind != EntryKind::kFolder) {
        return {nullptr, {}, HostStatus::Failed("No such file or directory")};
      }
    }
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    return {std::make_unique<FakeFolder>(system_, folder), name.substr(folder.size()), {}};
  }
  Opened<Sink> OpenDevice(const std::string& name) override {
    Thing* t = system_.Led(name);
    if (t == nullptr || t->kind != EntryKind::kDevice) return Opened<Sink>::Failed(HostStatus::Exists("File exists"));
    return {std::make_unique<FakeDevice>(*t), {}};
  }
  // Fails before any byte is kept. With standardOutputOn naming a file, the bytes go to its end
  // and `out` stays empty, so a case sees which of the two was used.
  HostStatus WriteStandardOutput(std::string_view bytes) override {
    if (system_.knobs().standardOutputFails) return HostStatus::Failed("Broken pipe");
    Thing* on = system_.knobs().standardOutputOn.empty() ? nullptr : system_.At(system_.knobs().standardOutputOn);
    (on != nullptr ? on->bytes : out) += bytes;
    return {};
  }
  FileIdentity StandardOutputIdentity() const override {
    const Thing* on = system_.knobs().standardOutputOn.empty() ? nullptr : system_.At(system_.knobs().standardOutputOn);
    // The same number that LookUp gives for the file, so -o with its name, or with a link to it,
    // can be known as standard output. An empty identity says that it is on no file of the system.
    return on != nullptr ? FileIdentity{1, on->number} : FileIdentity{};
  }
  ConsoleTraits ErrorTraits() const override { return {.terminal = system_.knobs().terminal, .utf8Names = true}; }
  void WriteError(std::span<const std::string_view> pieces) override {
    for (const std::string_view p : pieces) err += p;
  }
  void WriteOnStop(std::string_view) override {}

 private:
  std::vector<std::string> args_;
  FakeSystem& system_;
};

// What the engine makes of `file`: the batch must put exactly that in place.
timed::TimedLyric EngineLyric(const Bytes& file) {
  timed::TimedLyricReader reader;
  reader.Feed(file);
  encodings::EngineWordDecoder words;
  return reader.Finish(words);
}

// Expected texts come from the engine and not from literals, so the cases test where the text ends
// up, and a change of the LRC form does not break them.
std::string EngineLrc(const Bytes& file) { return formats::Render(formats::Format::kLrc, EngineLyric(file), {}); }

std::string WhyNone(const Bytes& file) { return std::string(EngineLyric(file).whyNone); }

Bytes OtherSong() {
  return KarFile({TrackBuilder().Text("@KOther").Chunk(),
                  TrackBuilder().Text("\\Sing").Note(60, 480).Text(" a/").Note(62, 240).Text("song").Chunk()});
}
Bytes Silent() { return KarFile({TrackBuilder().Note(60, 96).Note(62, 96).Chunk()}); }

Thing File(const Bytes& bytes) { return {EntryKind::kFile, AsText(bytes), {}, 0}; }
Thing File(std::string bytes) { return {EntryKind::kFile, std::move(bytes), {}, 0}; }
const Thing kFolder{EntryKind::kFolder, {}, {}, 0};
const Thing kDevice{EntryKind::kDevice, {}, {}, 0};
Thing Link(std::string target) { return {EntryKind::kLink, {}, std::move(target), 0}; }

struct Case {
  std::string what;
  std::map<std::string, Thing> before;
  std::vector<std::string> args;
  Knobs knobs;
  int status;
  std::string err;
  std::string out;
  std::map<std::string, std::string> after;
};

TEST(LrcBatch, EveryEndOfAFileAndOfABatch) {
  const std::string song = AsText(SongFile());
  const std::string other = AsText(OtherSong());
  const std::string silent = AsText(Silent());
  const std::string songLrc = EngineLrc(SongFile());
  const std::string otherLrc = EngineLrc(OtherSong());
  const std::string exists = std::string(messages::kAlreadyExists);
  // Sends a case down the other way of making a file, by a temporary name, which must end in the
  // same state.
  const Knobs named{.unnamedFiles = false};
  // With roomForBytes at 10 the text does not fit, so the old .lrc must stay and no temporary file
  // with it. A run of several files gives 1 if one of them fails, though the others are written; a
  // usage error gives 2 with nothing written.
  const Case cases[] = {
      {"one file", {{"a.kar", File(SongFile())}}, {"a.kar"}, {}, 0, "", "", {{"a.kar", song}, {"a.lrc", songLrc}}},
      {"where the system has no unnamed files: a temporary name",
       {{"a.kar", File(SongFile())}},
       {"a.kar"},
       named,
       0,
       "",
       "",
       {{"a.kar", song}, {"a.lrc", songLrc}}},
      {"temporary names taken are passed over",
       {{"a.kar", File(SongFile())}},
       {"a.kar"},
       {.unnamedFiles = false, .namesTaken = 99},
       0,
       "",
       "",
       {{"a.kar", song}, {"a.lrc", songLrc}}},
      {"every temporary name taken",
       {{"a.kar", File(SongFile())}},
       {"a.kar"},
       {.unnamedFiles = false, .namesTaken = 100},
       1,
       "verslab-lrc: a.lrc: File exists\n",
       "",
       {{"a.kar", song}}},
      {"a file that is not there, a file without words: the others go on",
       {{"a.kar", File(SongFile())}, {"b.kar", File(Silent())}, {"c.kar", File(OtherSong())}},
       {"missing.kar", "a.kar", "b.kar", "c.kar"},
       {},
       1,
       "verslab-lrc: missing.kar: No such file or directory\n"
       "verslab-lrc: b.kar: no words: " + WhyNone(Silent()) + "\n",
       "",
       {{"a.kar", song}, {"a.lrc", songLrc}, {"b.kar", silent}, {"c.kar", other}, {"c.lrc", otherLrc}}},
      {"a folder as the karaoke file",
       {{"d.kar", kFolder}},
       {"d.kar"},
       {},
       1,
       "verslab-lrc: d.kar: Is a directory\n",
       "",
       {{"d.kar", "<folder>"}}},
      {"a read that fails",
       {{"a.kar", File(SongFile())}, {"a.lrc", File("old")}},
       {"-f", "a.kar"},
       {.unreadable = {"a.kar"}},
       1,
       "verslab-lrc: a.kar: Input/output error\n",
       "",
       {{"a.kar", song}, {"a.lrc", "old"}}},
      {"an .lrc that exists is left alone",
       {{"a.kar", File(SongFile())}, {"a.lrc", File("old")}},
       {"a.kar"},
       {},
       1,
       "verslab-lrc: a.lrc: " + exists + "\n",
       "",
       {{"a.kar", song}, {"a.lrc", "old"}}},
      {"--force replaces it",
       {{"a.kar", File(SongFile())}, {"a.lrc", File("old")}},
       {"--force", "a.kar"},
       {},
       0,
       "",
       "",
       {{"a.kar", song}, {"a.lrc", songLrc}}},
      {"--force with a temporary name",
       {{"a.kar", File(SongFile())}, {"a.lrc", File("old")}},
       {"--force", "a.kar"},
       named,
       0,
       "",
       "",
       {{"a.kar", song}, {"a.lrc", songLrc}}},
      {"a file that takes the name meanwhile is left alone",
       {{"a.kar", File(SongFile())}},
       {"a.kar"},
       {.appearAtCommit = {{"a.lrc", "theirs"}}},
       1,
       "verslab-lrc: a.lrc: " + exists + "\n",
       "",
       {{"a.kar", song}, {"a.lrc", "theirs"}}},
      {"the same with a temporary name, which goes",
       {{"a.kar", File(SongFile())}},
       {"a.kar"},
       {.unnamedFiles = false, .appearAtCommit = {{"a.lrc", "theirs"}}},
       1,
       "verslab-lrc: a.lrc: " + exists + "\n",
       "",
       {{"a.kar", song}, {"a.lrc", "theirs"}}},
      {"with --force it is replaced",
       {{"a.kar", File(SongFile())}},
       {"-f", "a.kar"},
       {.appearAtCommit = {{"a.lrc", "theirs"}}},
       0,
       "",
       "",
       {{"a.kar", song}, {"a.lrc", songLrc}}},
      {"a karaoke file named .lrc is never its own .lrc",
       {{"a.lrc", File(SongFile())}},
       {"-f", "a.lrc"},
       {},
       1,
       "verslab-lrc: a.lrc: " + std::string(messages::kWouldReplaceInput) + "\n",
       "",
       {{"a.lrc", song}}},
      {"nor by a link to it",
       {{"a.kar", File(SongFile())}, {"a.lrc", Link("a.kar")}},
       {"-f", "a.kar"},
       {},
       1,
       "verslab-lrc: a.lrc: " + std::string(messages::kWouldReplaceInput) + "\n",
       "",
       {{"a.kar", song}, {"a.lrc", "-> a.kar"}}},
      {"a link in a made name's place is replaced, not written through",
       {{"a.kar", File(SongFile())}, {"a.lrc", Link("kept")}, {"kept", File("old")}},
       {"-f", "a.kar"},
       {},
       0,
       "",
       "",
       {{"a.kar", song}, {"a.lrc", songLrc}, {"kept", "old"}}},
      {"a link named by -o leads where it leads",
       {{"a.kar", File(SongFile())}, {"latest", Link("kept")}, {"kept", File("old")}},
       {"-f", "-o", "latest", "a.kar"},
       {},
       0,
       "",
       "",
       {{"a.kar", song}, {"latest", "-> kept"}, {"kept", songLrc}}},
      {"a link named by -o that leads to nothing makes the file it names, without --force",
       {{"a.kar", File(SongFile())}, {"o.lrc", Link("via")}, {"via", Link("d/tgt")}, {"d", kFolder}},
       {"-o", "o.lrc", "a.kar"},
       {},
       0,
       "",
       "",
       {{"a.kar", song}, {"o.lrc", "-> via"}, {"via", "-> d/tgt"}, {"d", "<folder>"}, {"d/tgt", songLrc}}},
      {"a link in a made name's place that leads to nothing is a file that exists",
       {{"a.kar", File(SongFile())}, {"a.lrc", Link("tgt")}},
       {"a.kar"},
       {},
       1,
       "verslab-lrc: a.lrc: " + exists + "\n",
       "",
       {{"a.kar", song}, {"a.lrc", "-> tgt"}}},
      {"-o naming the file standard output is open on writes into standard output",
       {{"a.kar", File(SongFile())}, {"out.txt", File("old\n")}, {"stdout", Link("out.txt")}},
       {"-o", "stdout", "a.kar"},
       {.standardOutputOn = "out.txt"},
       0,
       "",
       "",
       {{"a.kar", song}, {"out.txt", "old\n" + songLrc}, {"stdout", "-> out.txt"}}},
      {"and replaces nothing with --force",
       {{"a.kar", File(SongFile())}, {"out.txt", File("old\n")}},
       {"-f", "-o", "out.txt", "a.kar"},
       {.standardOutputOn = "out.txt"},
       0,
       "",
       "",
       {{"a.kar", song}, {"out.txt", "old\n" + songLrc}}},
      {"a file standard output is not open on is still left alone",
       {{"a.kar", File(SongFile())}, {"out.txt", File("old\n")}, {"other.txt", File("")}},
       {"-o", "out.txt", "a.kar"},
       {.standardOutputOn = "other.txt"},
       1,
       "verslab-lrc: out.txt: " + exists + "\n",
       "",
       {{"a.kar", song}, {"out.txt", "old\n"}, {"other.txt", ""}}},
      {"standard output open on the karaoke file is never written into",
       {{"a.kar", File(SongFile())}},
       {"-f", "-o", "a.kar", "a.kar"},
       {.standardOutputOn = "a.kar"},
       1,
       "verslab-lrc: a.kar: " + std::string(messages::kWouldReplaceInput) + "\n",
       "",
       {{"a.kar", song}}},
      {"a folder in the .lrc's place",
       {{"a.kar", File(SongFile())}, {"a.lrc", kFolder}},
       {"-f", "a.kar"},
       {},
       1,
       "verslab-lrc: a.lrc: Is a directory\n",
       "",
       {{"a.kar", song}, {"a.lrc", "<folder>"}}},
      {"a device in a made name's place is a file that exists",
       {{"a.kar", File(SongFile())}, {"a.lrc", kDevice}},
       {"a.kar"},
       {},
       1,
       "verslab-lrc: a.lrc: " + exists + "\n",
       "",
       {{"a.kar", song}, {"a.lrc", "<device>"}}},
      {"and is replaced with --force, never written into",
       {{"a.kar", File(SongFile())}, {"a.lrc", kDevice}},
       {"-f", "a.kar"},
       {},
       0,
       "",
       "",
       {{"a.kar", song}, {"a.lrc", songLrc}}},
      {"a device named by -o is written into",
       {{"a.kar", File(SongFile())}, {"dev", kDevice}},
       {"-o", "dev", "a.kar"},
       {},
       0,
       "",
       "",
       {{"a.kar", song}, {"dev", "<device>" + songLrc}}},
      {"-o - is standard output",
       {{"a.kar", File(SongFile())}},
       {"-o", "-", "a.kar"},
       {},
       0,
       "",
       songLrc,
       {{"a.kar", song}}},
      {"standard output that fails",
       {{"a.kar", File(SongFile())}},
       {"-o", "-", "a.kar"},
       {.standardOutputFails = true},
       1,
       "verslab-lrc: standard output: Broken pipe\n",
       "",
       {{"a.kar", song}}},
      {"-o in a folder that is not there",
       {{"a.kar", File(SongFile())}},
       {"-o", "no/a.lrc", "a.kar"},
       {},
       1,
       "verslab-lrc: no/a.lrc: No such file or directory\n",
       "",
       {{"a.kar", song}}},
      {"-o in a folder",
       {{"a.kar", File(SongFile())}, {"d", kFolder}},
       {"-o", "d/x.lrc", "a.kar"},
       {},
       0,
       "",
       "",
       {{"a.kar", song}, {"d", "<folder>"}, {"d/x.lrc", songLrc}}},
      {"a full disk leaves the old .lrc and nothing else",
       {{"a.kar", File(SongFile())}, {"a.lrc", File("old")}},
       {"-f", "a.kar"},
       {.roomForBytes = 10},
       1,
       "verslab-lrc: a.lrc: No space left on device\n",
       "",
       {{"a.kar", song}, {"a.lrc", "old"}}},
      {"the same with a temporary name",
       {{"a.kar", File(SongFile())}, {"a.lrc", File("old")}},
       {"-f", "a.kar"},
       {.unnamedFiles = false, .roomForBytes = 10},
       1,
       "verslab-lrc: a.lrc: No space left on device\n",
       "",
       {{"a.kar", song}, {"a.lrc", "old"}}},
      {"a sync that fails",
       {{"a.kar", File(SongFile())}},
       {"a.kar"},
       {.unnamedFiles = false, .syncFails = true},
       1,
       "verslab-lrc: a.lrc: Input/output error\n",
       "",
       {{"a.kar", song}}},
      {"a second FILE with the same .lrc, by any of its names",
       {{"a.kar", File(SongFile())}, {"a.mid", File(OtherSong())}, {"d", kFolder}, {"d/a.kar", Link("a.kar")},
        {"d/a.lrc", Link("a.lrc")}},
       {"a.kar", "a.mid", "d/a.kar"},
       {},
       1,
       "verslab-lrc: a.lrc: already written from a.kar in this run, left alone\n"
       "verslab-lrc: d/a.lrc: already written from a.kar in this run, left alone\n",
       "",
       {{"a.kar", song}, {"a.mid", other}, {"a.lrc", songLrc}, {"d", "<folder>"}, {"d/a.kar", "-> a.kar"},
        {"d/a.lrc", "-> a.lrc"}}},
      {"names on a terminal in their display form, elsewhere as they are",
       {},
       {"a\x1b[2J.kar", "evil\xe2\x80\xaerak.kar"},
       {.terminal = true},
       1,
       "verslab-lrc: a^[[2J.kar: No such file or directory\n"
       "verslab-lrc: evil<202E>rak.kar: No such file or directory\n",
       "",
       {}},
      {"elsewhere as they are",
       {},
       {"a\x1b[2J.kar"},
       {},
       1,
       "verslab-lrc: a\x1b[2J.kar: No such file or directory\n",
       "",
       {}},
      {"an encoding nobody knows: a usage error, nothing read",
       {{"a.kar", File(SongFile())}},
       {"--encoding", "koi9-r", "a.kar"},
       {},
       2,
       "verslab-lrc: " + std::string(messages::kUnknownEncoding) + "'koi9-r'" +
           std::string(messages::kClosestEncoding) + "KOI8-R" + std::string(messages::kClosestEncodingEnd) + "\n" +
           std::string(messages::kTryHelp) + "\n",
       "",
       {{"a.kar", song}}},
      {"a usage error writes nothing",
       {{"a.kar", File(SongFile())}, {"b.kar", File(OtherSong())}},
       {"-o", "x.lrc", "a.kar", "b.kar"},
       {},
       2,
       "verslab-lrc: option '-o' takes one FILE only\n" + std::string(messages::kTryHelp) + "\n",
       "",
       {{"a.kar", song}, {"b.kar", other}}},
      {"--help", {}, {"--help"}, {}, 0, "", std::string(messages::kHelp), {}},
      {"--help that cannot be shown",
       {},
       {"--help"},
       {.standardOutputFails = true},
       1,
       "verslab-lrc: standard output: Broken pipe\n",
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, as a run uses up the countdowns in its knobs.
    FakeSystem system(c.before, c.knobs);
    FakeLrcHost host(c.args, system);
    EXPECT_EQ(RunBatch(host), c.status);
    EXPECT_EQ(host.err, c.err);
    EXPECT_EQ(host.out, c.out);
    // Compares every name, so a temporary file left behind fails the case as surely as a wrong
    // text.
    EXPECT_EQ(system.Left(), c.after);
  }
}

// -v says each file's encoding and how it was decided; --list-encodings
// lists every encoding by its name, first on its line.
TEST(LrcBatch, SaysTheEncodingsAndListsThem) {
  // "Zażółć gęślą jaźń, mówił pan Tadeusz" in Windows-1250.
  const Bytes polish = KarFile({TrackBuilder().Text("@KW").Chunk(),
                                TrackBuilder()
                                    .Text("\\Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1, m\xF3wi\xB3 pan Tadeusz")
                                    .Note(60, 96)
                                    .Chunk()});
  // b.kar gives the same .lrc in each case, whether its encoding is detected or named; only what
  // is said differs, and without -v nothing is.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{"-v", "a.kar", "b.kar"},
       "verslab-lrc: a.kar: words in UTF-8\nverslab-lrc: b.kar: words in windows-1250, detected\n"},
      {{"--verbose", "--encoding", "cp1250", "b.kar"}, "verslab-lrc: b.kar: words in windows-1250, as --encoding names\n"},
      {{"a.kar", "b.kar"}, ""},
  };
  for (const auto& c : kCases) {
    FakeSystem system({{"a.kar", File(SongFile())}, {"b.kar", File(polish)}}, {});
    FakeLrcHost host(c.args, system);
    EXPECT_EQ(RunBatch(host), kAllWritten);
    EXPECT_EQ(host.err, c.err);
    EXPECT_EQ(system.Left().at("b.lrc"), EngineLrc(polish));
    // Both sides of the check above come from the engine, so they would agree on wrong letters
    // too. This one looks for the UTF-8 bytes of the first word right after the stamp's bracket.
    EXPECT_NE(EngineLrc(polish).find("]Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g"), std::string::npos) << EngineLrc(polish);
  }

  FakeSystem system({}, {});
  FakeLrcHost host({"--list-encodings"}, system);
  EXPECT_EQ(RunBatch(host), kAllWritten);
  EXPECT_EQ(host.err, "");
  // The blank or newline at the end of each text keeps a longer name from matching: koi8-ru is the
  // last name of KOI8-U, and so ends its line.
  for (const std::string_view line : {"UTF-8 ", "windows-1251 cp1251 ", "KOI8-U koi8-ru\n", "Shift_JIS shift-jis sjis cp932 ",
                                      "GBK gb2312 ", "CP949 windows-949 uhc "}) {
    EXPECT_NE(host.out.find(std::string(line)), std::string::npos) << line;
  }
  EXPECT_EQ(std::count(host.out.begin(), host.out.end(), '\n'), 33) << "one line for each encoding";
}

// Reading stops once the bytes can change nothing: a gigabyte that is not
// MIDI, or one after a song's last track, takes one read each.
TEST(LrcBatch, ReadsNoFurtherThanTheWordsCanGo) {
  // 1 << 30 is 1073741824 zeros for each file. For zeros.kar they are all there is; for a.kar they
  // follow the end of a complete song.
  FakeSystem system({{"zeros.kar", File("")}, {"a.kar", File(SongFile())}},
                    {.zerosAfter = {{"zeros.kar", std::uint64_t{1} << 30}, {"a.kar", std::uint64_t{1} << 30}}});
  FakeLrcHost host({"zeros.kar", "a.kar"}, system);
  EXPECT_EQ(RunBatch(host), kSomeFailed);
  // Eight zero bytes give the same reason as the gigabyte, so the expected text needs no large
  // buffer.
  EXPECT_EQ(host.err, "verslab-lrc: zeros.kar: " + std::string(messages::kNoWords) + WhyNone(Bytes(8, 0)) + "\n");
  // The counter is shared by both inputs, so 2 leaves room for one read each and for no closing
  // read to find the end.
  EXPECT_EQ(system.reads, 2u);
  // The zeros are no part of the thing's bytes, so zeros.kar is left empty, and a.lrc must be that
  // of the song without them.
  EXPECT_EQ(system.Left(), (std::map<std::string, std::string>{
                               {"zeros.kar", ""}, {"a.kar", AsText(SongFile())}, {"a.lrc", EngineLrc(SongFile())}}));
}

}  // namespace
}  // namespace verslab::lrc
