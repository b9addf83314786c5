#pragma once

// Everything the application uses of the framework.
#include "framework/Application.h"
#include "framework/Controls.h"
#include "framework/core/Date.h"
#include "framework/Event.h"
#include "framework/EventInjection.h"
#include "framework/FolderItem.h"
#include "framework/Functions.h"
#include "framework/Keyboard.h"
#include "framework/Menu.h"
#include "framework/Properties.h"
#include "framework/Runtime.h"
#include "framework/Screen.h"
#include "framework/Services.h"
#include "framework/Shell.h"
#include "framework/Window.h"
#include "framework/core/Exceptions.h"
