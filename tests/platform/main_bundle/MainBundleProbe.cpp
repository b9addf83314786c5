// Started by the bundle tests from a copy of itself, which they then delete or replace while it
// runs. It says "ready", waits for a line on its input (the file is gone or new by then), and only
// then makes the first call that builds the main bundle. It prints what the bundle says:
//   identifier=...  bundle=...  resources=...  executable=...   (one a line; empty for NULL)
#include <stdio.h>

#include "platform/CFPlatform.h"

namespace {

void PrintPath(const char* what, CFURLRef url) {
  char path[4096] = "";
  if (url != nullptr) {
    CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path);
    CFRelease(url);
  }
  printf("%s=%s\n", what, path);
}

}  // namespace

int main() {
  printf("ready\n");
  fflush(stdout);
  char line[16];
  if (fgets(line, sizeof line, stdin) == nullptr) return 2;
  CFBundleRef main = CFBundleGetMainBundle();
  char identifier[256] = "";
  CFStringRef name = CFBundleGetIdentifier(main);
  if (name != nullptr) {
    CFStringGetCString(name, identifier, sizeof identifier, kCFStringEncodingUTF8);
  }
  printf("identifier=%s\n", identifier);
  PrintPath("bundle", CFBundleCopyBundleURL(main));
  PrintPath("resources", CFBundleCopyResourcesDirectoryURL(main));
  PrintPath("executable", CFBundleCopyExecutableURL(main));
  return 0;
}
