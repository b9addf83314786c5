#include "framework/Runtime.h"

#include <cxxabi.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "framework/Application.h"
#include "framework/Internal.h"
#include "framework/core/Exceptions.h"

namespace fw {

namespace detail {
void ReleaseAppObject();
void ReleaseWindows();
}  // namespace detail

namespace {

struct RuntimeState {
  int argc = 0;
  std::vector<std::string> args;
  std::vector<char*> argv;
  std::unique_ptr<QApplication> app;
  ExceptionHelper helper;
  int exitCode = 0;
  bool quitRequested = false;
  bool openPending = false;
  bool loopRunning = false;
  int qtCallbackDepth = 0;
  std::exception_ptr pending;
};

// Never destroyed: a Quit or a handler run from a static destructor at exit still finds it, and
// a QApplication left to it is not destroyed after Qt's own statics. The static pointer keeps it
// reachable, which leak checkers accept.
RuntimeState& State() {
  static auto* const state = new RuntimeState;
  return *state;
}

// The exception's class as the source spells it, for the report.
std::string TypeName(const std::exception& e) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : typeid(e).name();
}

void Trampoline(void* handler) { (*static_cast<const std::function<void()>*>(handler))(); }

}  // namespace

void RuntimeInit(int argc, char** argv) {
  RuntimeState& state = State();
  if (QCoreApplication::instance()) return;
  for (int i = 0; i < argc; ++i) state.args.emplace_back(argv[i] ? argv[i] : "");
  if (state.args.empty()) state.args.emplace_back("talvenor");
  for (auto& arg : state.args) state.argv.push_back(arg.data());
  state.argv.push_back(nullptr);
  state.argc = static_cast<int>(state.args.size());
  state.app = std::make_unique<QApplication>(state.argc, state.argv.data());
  QApplication::setApplicationName(QStringLiteral("Talvenor"));
  // Windows hidden or closed never end the application: only Quit does.
  QApplication::setQuitOnLastWindowClosed(false);
}

int RuntimeExit() {
  RuntimeState& state = State();
  // Closed windows hand their Qt side to deleteLater, which the ended loop will never run; a
  // QApplication going away does not delete them either.
  if (QCoreApplication::instance()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.app.reset();
  return state.exitCode;
}

std::exception_ptr CallFunctionWithExceptionHandling(void (*function)(void*), void* argument) {
  try {
    function(argument);
  } catch (const RuntimeException&) {
    return std::current_exception();
  }
  return nullptr;
}

void RuntimeSetExceptionHelper(ExceptionHelper helper) { State().helper = std::move(helper); }

void RunFrameworkInitialization(const std::function<void()>& startup) {
  if (startup) startup();
  State().openPending = true;
}

void RuntimeRun() {
  RuntimeState& state = State();
  if (state.openPending) {
    state.openPending = false;
    QTimer::singleShot(0, [] {
      detail::QtCallbackScope scope;
      if (auto app = GetAppObject()) RunHandler([&app] { app->Event_Open(); });
    });
  }
  if (!state.quitRequested && QCoreApplication::instance()) {
    state.loopRunning = true;
    QCoreApplication::exec();
    state.loopRunning = false;
  }
  if (std::exception_ptr pending = std::exchange(state.pending, nullptr)) {
    std::rethrow_exception(pending);
  }
}

void UnhandledException(std::exception_ptr exception) {
  if (!exception) return;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talvenor: unhandled exception %s: %s\n", TypeName(e).c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "talvenor: unhandled exception of unknown type\n");
  }
}

void RuntimeInitExternalClasses() {}

void ReleaseModuleObjects() {
  detail::ReleaseWindows();
  detail::ReleaseAppObject();
}

void RunHandler(const std::function<void()>& handler) {
  RuntimeState& state = State();
  std::exception_ptr escaped;
  try {
    void* argument = const_cast<std::function<void()>*>(&handler);
    escaped = state.helper ? state.helper(&Trampoline, argument)
                           : CallFunctionWithExceptionHandling(&Trampoline, argument);
  } catch (...) {
    // Not one of ours: it must not unwind into Qt. Keep it, end the loop, raise it from there.
    if (state.qtCallbackDepth == 0) throw;
    if (!state.pending) state.pending = std::current_exception();
    if (state.loopRunning) {
      state.quitRequested = true;
      Services::Current().Quit(state.exitCode);
    }
    return;
  }
  if (escaped) UnhandledException(escaped);
}

namespace detail {

QtCallbackScope::QtCallbackScope() { ++State().qtCallbackDepth; }
QtCallbackScope::~QtCallbackScope() { --State().qtCallbackDepth; }

void RethrowPending() {
  RuntimeState& state = State();
  if (state.qtCallbackDepth > 0 || state.loopRunning) return;
  if (std::exception_ptr pending = std::exchange(state.pending, nullptr)) {
    std::rethrow_exception(pending);
  }
}

void RecordQuit(int exitCode) {
  State().exitCode = exitCode;
  State().quitRequested = true;
}

bool QuitRequested() { return State().quitRequested; }

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Tests start each case afresh.
void ResetRuntimeForTests() {
  RuntimeState& state = State();
  state.exitCode = 0;
  state.quitRequested = false;
  state.openPending = false;
  state.pending = nullptr;
  state.helper = nullptr;
  CurrentEvent() = EventState{};
  ForgetKeys();
}

}  // namespace detail
}  // namespace fw
