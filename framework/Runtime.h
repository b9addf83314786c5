#pragma once

#include <exception>
#include <functional>

namespace fw {

// Creates the application (the Qt side included). Call once, first.
void RuntimeInit(int argc, char** argv);
// The exit code handed to Quit, 0 otherwise.
int RuntimeExit();

// Runs `function(argument)`; an exception of the framework's classes (RuntimeException and its
// subclasses) that escapes comes back as the result, nullptr when none did; any other exception
// passes on.
std::exception_ptr CallFunctionWithExceptionHandling(void (*function)(void*), void* argument);
using ExceptionHelper = std::function<std::exception_ptr(void (*)(void*), void*)>;
// The wrapper the framework calls every event handler through.
void RuntimeSetExceptionHelper(ExceptionHelper helper);

// Runs startup once, then arranges for the application's Event_Open to be raised once, when the
// event loop starts.
void RunFrameworkInitialization(const std::function<void()>& startup);
// The event loop; returns when the application quits. An exception of another kind than the
// framework's that escapes a handler ends the loop and is raised again from here.
void RuntimeRun();
// Reports the exception on standard error and returns.
void UnhandledException(std::exception_ptr exception);

void RuntimeInitExternalClasses();
// Drops the window lists, the implicit windows and the application object.
void ReleaseModuleObjects();

// Runs one event handler the way the event loop does: through the exception helper; a framework
// exception is reported with UnhandledException and the loop goes on.
void RunHandler(const std::function<void()>& handler);

}  // namespace fw
