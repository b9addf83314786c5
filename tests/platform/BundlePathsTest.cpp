// Bundles whose files are not what a plain layout expects: an Info.plist that starts with a
// byte-order mark, folder names that are not UTF-8, and a program whose file was deleted or
// replaced while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/CFPlatformTesting.h"
#include "tests/platform/PlatformTestSupport.h"

using namespace platformtest;
namespace fs = std::filesystem;

extern char** environ;

namespace {

Owned<CFURLRef> FolderURL(const fs::path& path) { return PosixURL(path.string(), true); }

// A folder of its own under the system's temporary folder, removed with the object.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : path_(fs::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

class PlatformBundlePaths : public GivesBackEveryObject {};

// Editors may write a UTF-8 byte-order mark before the XML declaration; the file is still read.
TEST_F(PlatformBundlePaths, InfoPlistStartingWithAByteOrderMarkIsRead) {
  const fs::path folder = fs::path(PLATFORM_TEST_FIXTURES) / "ByteOrderMark" / "Marked.bundle";
  std::ifstream file(folder / "Contents" / "Info.plist", std::ios::binary);
  char mark[3] = {};
  file.read(mark, 3);
  ASSERT_EQ(std::string(mark, 3), "\xEF\xBB\xBF") << "the fixture must start with the mark";
  auto bundle = Adopt(CFBundleCreate(nullptr, FolderURL(folder).get()));
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(Utf8Of(CFBundleGetIdentifier(bundle.get())), "org.talvenor.marked");
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(info), 2);
  EXPECT_EQ(Utf8Of(static_cast<CFStringRef>(CFDictionaryGetValue(info, CFSTR("CFBundleName")))),
            "M\xC3\xA4rked");
}

struct FolderNameCase {
  const char* name;
  std::string folder;  // the bundle folder's name, as bytes
  friend void PrintTo(const FolderNameCase& c, std::ostream* os) { *os << c.name; }
};

class PlatformBundleFolderNames : public PlatformBundlePaths,
                                  public ::testing::WithParamInterface<FolderNameCase> {};

// Every location of a bundle is a URL whose file-system representation is the folder's own
// bytes, whatever they are: listed, made from its URL, and each of the four locations.
TEST_P(PlatformBundleFolderNames, LocationsGiveTheFoldersOwnBytes) {
  Scratch scratch("bundle-names");
  const fs::path folder = scratch.Path() / GetParam().folder;
  WriteFile(folder / "Contents" / "Info.plist",
            "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key>"
            "<string>org.talvenor.named</string><key>CFBundleExecutable</key>"
            "<string>run</string></dict></plist>");
  WriteFile(folder / "Contents" / "MacOS" / "run", "#!/bin/sh\n");
  fs::create_directories(folder / "Contents" / "Resources");
  fs::create_directories(folder / "Contents" / "Frameworks");

  auto all =
      Adopt(CFBundleCreateBundlesFromDirectory(nullptr, FolderURL(scratch.Path()).get(), nullptr));
  ASSERT_EQ(CFArrayGetCount(all.get()), 1);
  auto bundle = static_cast<CFBundleRef>(const_cast<void*>(CFArrayGetValueAtIndex(all.get(), 0)));
  EXPECT_EQ(Utf8Of(CFBundleGetIdentifier(bundle)), "org.talvenor.named");
  auto url = Adopt(CFBundleCopyBundleURL(bundle));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(FileSystemPathOf(url.get()), folder.native());
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyExecutableURL(bundle)).get()),
            (folder / "Contents" / "MacOS" / "run").native());
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyResourcesDirectoryURL(bundle)).get()),
            (folder / "Contents" / "Resources").native());
  EXPECT_EQ(FileSystemPathOf(Adopt(CFBundleCopyPrivateFrameworksURL(bundle)).get()),
            (folder / "Contents" / "Frameworks").native());
  // The bundle's own URL leads back to it.
  auto again = Adopt(CFBundleCreate(nullptr, url.get()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Utf8Of(CFBundleGetIdentifier(again.get())), "org.talvenor.named");
}

INSTANTIATE_TEST_SUITE_P(Names, PlatformBundleFolderNames,
                         ::testing::Values(FolderNameCase{"Latin1", "Lat\xE9.bundle"},
                                           FolderNameCase{"Utf8", "S\xC3\xA4mple.bundle"},
                                           FolderNameCase{"UrlDelimiters", "100% #?;.bundle"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The main bundle of a program whose file changed while it runs. A copy of the probe program is
// laid out as an installed program (<root>/bin/<name>, <root>/lib/ with the platform library,
// <root>/share/<name>/Info.plist), started, and then its file is left, deleted or replaced
// before it first asks for its main bundle.

enum class FileChange { None, Deleted, Replaced };

struct RunningFileCase {
  const char* name;
  const char* program;  // the copy's file name
  FileChange change;
  friend void PrintTo(const RunningFileCase& c, std::ostream* os) { *os << c.name; }
};

// A started program with a pipe to its input and one from its output.
class Child {
 public:
  explicit Child(const fs::path& program) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Child() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }

  // Everything up to and including the next newline; "" at the end of the output.
  std::string ReadLine() {
    std::string line;
    char c = 0;
    while (read(output_, &c, 1) == 1) {
      line += c;
      if (c == '\n') break;
    }
    return line;
  }

  void Go() {
    const ssize_t written = write(input_, "\n", 1);
    EXPECT_EQ(written, 1);
  }

  // The "key=value" lines of the rest of the output, then the exit status.
  std::map<std::string, std::string> Report(int& status) {
    std::map<std::string, std::string> values;
    for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) {
      if (line.back() == '\n') line.pop_back();
      const size_t equals = line.find('=');
      if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return values;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

class PlatformMainBundleOfAChangedFile : public ::testing::TestWithParam<RunningFileCase> {};

TEST_P(PlatformMainBundleOfAChangedFile, KeepsTheProgramsNameAndFolder) {
  const RunningFileCase& c = GetParam();
  Scratch scratch("main-bundle");
  const fs::path root = scratch.Path();
  const fs::path program = root / "bin" / c.program;
  fs::create_directories(program.parent_path());
  fs::copy_file(PLATFORM_MAIN_BUNDLE_PROBE, program);
  fs::create_directory_symlink(PLATFORM_LIBRARY_FOLDER, root / "lib");  // found through $ORIGIN
  WriteFile(root / "share" / c.program / "Info.plist",
            "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key>"
            "<string>org.talvenor.probe</string></dict></plist>");

  Child child(program);
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.ReadLine(), "ready\n");
  if (c.change != FileChange::None) fs::remove(program);
  if (c.change == FileChange::Replaced) fs::copy_file(PLATFORM_MAIN_BUNDLE_PROBE, program);
  child.Go();
  int status = -1;
  std::map<std::string, std::string> report = child.Report(status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  EXPECT_EQ(report["identifier"], "org.talvenor.probe");
  EXPECT_EQ(report["bundle"], root.string());
  EXPECT_EQ(report["resources"], (root / "share" / c.program).string());
  // A deleted program has no executable file; a replaced one has its new file in its place.
  EXPECT_EQ(report["executable"], c.change == FileChange::Deleted ? "" : program.string());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PlatformMainBundleOfAChangedFile,
    ::testing::Values(RunningFileCase{"Unchanged", "probe", FileChange::None},
                      RunningFileCase{"Deleted", "probe", FileChange::Deleted},
                      RunningFileCase{"Replaced", "probe", FileChange::Replaced},
                      // A name that only looks like the kernel's mark is the program's own.
                      RunningFileCase{"NamedLikeTheMark", "probe (deleted)", FileChange::None}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
