#pragma once

namespace talvenor {

// The main routine: the exception wrapper, the framework's initialisation and its event loop.
void Main();
// Run once by the framework's initialisation, before the event loop starts.
void Startup();
void InitFileTypes();
void NewAppInstance();
void ApplicationAddMenuHandlers();

}  // namespace talvenor
