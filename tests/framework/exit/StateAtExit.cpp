// The framework's kept state used from a static destructor at exit, after the statics made later
// (the state itself among them) are gone: a keyboard query that reads the keys seen held, the
// application object looked up, a handler run through the exception helper. One that still used
// destroyed state would read freed memory: the sanitizer build stops the program there, and CTest
// runs the normal build's program under valgrind where it is installed. The program checks by
// itself that each still gives what it gave in main.
//
// The argument picks the case: "keyboard", "app-object" or "handler". Each is done in main first,
// so that the state is made there, and then again at exit.
//
// A plain program rather than a GoogleTest one: what it tests happens after main returns.
#include <stdio.h>   // dprintf: no stream objects of the C++ library
#include <unistd.h>  // _exit

#include <memory>
#include <string>

#include "framework/Application.h"
#include "framework/Internal.h"
#include "framework/Keyboard.h"
#include "framework/Runtime.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  dprintf(2, "FAILED: %s\n", what);
  _exit(1);
}

// The Command key, held in the last key events seen: with no display to ask, the keyboard query
// answers from them.
void AskKeyboard() {
  if (!fw::Keyboard()->AsyncCommandKey()) Fail("the Command key held is not seen held");
}

void LookUpAppObject() {
  if (!fw::GetAppObject()) Fail("the application object is gone");
}

// The helper captures more than a std::function holds in place, so it lives on the heap.
int helperCalls = 0;
void RunThroughHelper() {
  bool ran = false;
  const int before = helperCalls;
  fw::RunHandler([&ran] { ran = true; });
  if (!ran || helperCalls != before + 1) Fail("the handler did not run through the helper");
}

void (*check)() = nullptr;

struct ChecksWhenDestroyed {
  ~ChecksWhenDestroyed() {
    if (!check) return;
    check();
  }
};

// Made before anything of the framework's, so destroyed after it.
ChecksWhenDestroyed checkAtExit;

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc == 2 ? argv[1] : "";
  if (which == "keyboard") {
    fw::detail::RecordKey(Qt::Key_Control, true);
    check = &AskKeyboard;
  } else if (which == "app-object") {
    fw::RuntimeRegisterAppObject(std::make_shared<fw::Application>());
    check = &LookUpAppObject;
  } else if (which == "handler") {
    fw::RuntimeSetExceptionHelper(
        [padding = std::string(64, 'x')](void (*function)(void*), void* argument) {
          helperCalls += padding.empty() ? 0 : 1;
          return fw::CallFunctionWithExceptionHandling(function, argument);
        });
    check = &RunThroughHelper;
  } else {
    dprintf(2, "usage: %s keyboard|app-object|handler\n", argv[0]);
    return 2;
  }
  check();
  return 0;
}
