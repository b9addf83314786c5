/*
 * Tests menu bars and items: name lookup over the item tree, and how ChooseMenuItem calls the
 * application's Event_EnableMenuItems before the chosen item's handler. It also tests a window's
 * Qt menu bar built from a MenuBar, where opening a menu runs the enabling step, triggering an
 * action runs the handler, and appending items later rebuilds the menus. RecordingApp logs each
 * step, so the expected log gives the order of calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "tests/framework/TestWindows.h"
#include "tests/support/FakeServices.h"

namespace fw::testing {
namespace {

using ::testing::ElementsAre;

// Logs each enabling pass and sets HelpAbout's enabled state from enableAbout, so a test can
// decide whether About may run.
class RecordingApp : public Application {
 public:
  void Event_EnableMenuItems() override {
    log.push_back("Enable");
    // Lookup may give null for a missing name, so the item is only touched when found.
    if (auto item = NotNil(MenuBar()).Lookup("HelpAbout")) item->SetEnabled(enableAbout);
  }
  std::vector<std::string> log;
  bool enableAbout = true;
};

std::shared_ptr<MenuItem> Item(const std::string& name, const std::string& text) {
  auto item = std::make_shared<MenuItem>();
  item->SetName(name);
  item->SetText(text);
  return item;
}

class MenuTest : public FrameworkTest {
 protected:
  // Builds a Help menu holding Manual and About. It registers the app so ChooseMenuItem and window
  // menus reach its handlers. About's handler returns true and Manual's returns false;
  // ChooseMenuItem passes that value back.
  void SetUp() override {
    FrameworkTest::SetUp();
    bar = std::make_shared<MenuBar>();
    bar->Append(Item("HelpMenu", "Help"));
    NotNil(bar->Child("HelpMenu")).Append(Item("HelpManual", "Manual"));
    NotNil(bar->Child("HelpMenu")).Append(Item("HelpAbout", "About"));
    app = std::make_shared<RecordingApp>();
    app->SetMenuBar(bar);
    RuntimeRegisterAppObject(app);
    app->AddMenuHandler("HelpAbout", [this] {
      app->log.push_back("About");
      return true;
    });
    app->AddMenuHandler("HelpManual", [this] {
      app->log.push_back("Manual");
      return false;
    });
  }
  std::shared_ptr<MenuBar> bar;
  std::shared_ptr<RecordingApp> app;
};

// Lookup finds HelpAbout two levels down, while Child looks only at the bar's direct children. New
// items are autoenabled and enabled by default.
TEST_F(MenuTest, LookupSearchesTheTreeChildOnlyOneLevel) {
  EXPECT_EQ(NotNil(bar->Lookup("HelpAbout")).Text(), "About");
  EXPECT_EQ(bar->Child("HelpAbout"), nullptr);
  EXPECT_EQ(bar->Lookup("Nothing"), nullptr);
  EXPECT_TRUE(NotNil(bar->Lookup("HelpManual")).AutoEnable());
  EXPECT_TRUE(NotNil(bar->Lookup("HelpManual")).Enabled());
}

// Every choice starts with an Enable pass, even for an unknown name, which runs no handler and
// gives false.
TEST_F(MenuTest, ChoosingAnItemEnablesItemsFirstThenRunsItsHandler) {
  EXPECT_TRUE(ChooseMenuItem("HelpAbout"));
  EXPECT_FALSE(ChooseMenuItem("HelpManual"));
  EXPECT_FALSE(ChooseMenuItem("NoSuchItem"));
  EXPECT_THAT(app->log, ElementsAre("Enable", "About", "Enable", "Manual", "Enable"));
}

// With About disabled by the enabling pass, the handler is skipped and the choice gives false.
TEST_F(MenuTest, ADisabledItemRunsNothing) {
  app->enableAbout = false;
  EXPECT_FALSE(ChooseMenuItem("HelpAbout"));
  EXPECT_THAT(app->log, ElementsAre("Enable"));
}

TEST_F(MenuTest, WindowShowsTheMenuBarAndItsActionsRunTheHandlers) {
  auto window = NewWindow("Console.Console");
  window->SetMenuBar(bar);
  window->Show();
  auto* host = window->impl().host.data();
  ASSERT_NE(host, nullptr);
  QList<QAction*> top = host->menuBar()->actions();
  ASSERT_EQ(top.size(), 1);
  EXPECT_EQ(top[0]->text(), QString("Help"));
  QMenu* help = top[0]->menu();
  ASSERT_NE(help, nullptr);

  // aboutToShow runs the enabling pass. Action 1 is About, which the app has just disabled.
  app->enableAbout = false;
  emit help->aboutToShow();
  EXPECT_THAT(app->log, ElementsAre("Enable"));
  ASSERT_EQ(help->actions().size(), 2);
  EXPECT_FALSE(help->actions()[1]->isEnabled());

  app->enableAbout = true;
  emit help->aboutToShow();
  EXPECT_TRUE(help->actions()[1]->isEnabled());
  help->actions()[1]->trigger();
  // Three Enables: two from the menu openings and one from the trigger, which runs the enabling
  // pass again before About's handler.
  EXPECT_THAT(app->log, ElementsAre("Enable", "Enable", "Enable", "About"));
}

// As when choosing: an autoenabled item is enabled before the application has its say.
TEST_F(MenuTest, OpeningAMenuEnablesAutoenabledItemsFirst) {
  std::shared_ptr<MenuItem> manual = bar->Lookup("HelpManual");
  ASSERT_NE(manual, nullptr);
  auto fixed = Item("HelpFixed", "Fixed");
  fixed->SetAutoEnable(false);
  NotNil(bar->Child("HelpMenu")).Append(fixed);
  auto window = NewWindow("Console.Console");
  window->SetMenuBar(bar);
  // Manual is autoenabled, so opening the menu enables it again before the app acts. Fixed is not
  // autoenabled and stays disabled; it is action 2.
  manual->SetEnabled(false);
  fixed->SetEnabled(false);
  QMenu* help = window->impl().host->menuBar()->actions()[0]->menu();
  ASSERT_NE(help, nullptr);
  emit help->aboutToShow();
  EXPECT_TRUE(manual->Enabled());
  EXPECT_TRUE(help->actions()[0]->isEnabled());
  EXPECT_FALSE(fixed->Enabled());
  EXPECT_FALSE(help->actions()[2]->isEnabled());
}

// Rebuilding the bar must not leave the menus of the old one hanging from it.
TEST_F(MenuTest, RebuildingTheMenuBarDropsTheOldMenus) {
  auto window = NewWindow("Console.Console");
  window->SetMenuBar(bar);
  QMenuBar* qbar = window->impl().host->menuBar();
  auto menus = [qbar] {
    // Flushes pending deleteLater calls so menus already dropped are not counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return qbar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size();
  };
  const auto before = menus();
  for (int i = 0; i < 3; ++i) {
    NotNil(bar->Child("HelpMenu")).Append(Item("Extra" + std::to_string(i), "Extra"));
    // Gives the window its chance to rebuild from the changed bar before the next append.
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(menus(), before);
}

TEST_F(MenuTest, ItemsAppendedLaterShowInTheWindowsMenu) {
  auto window = NewWindow("Console.Console");
  window->SetMenuBar(bar);
  NotNil(bar->Child("HelpMenu")).Append(Item("HelpQuit", "Quit"));
  QCoreApplication::processEvents();
  QMenu* help = window->impl().host->menuBar()->actions()[0]->menu();
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->actions().size(), 3);
  EXPECT_EQ(help->actions()[2]->text(), QString("Quit"));
}

}  // namespace
}  // namespace fw::testing
